/*
 * Checks that equality takes in name and serial, that a copy hashes alike, how printer keys are
 * built, and that transport names parse only in their exact lowercase form.
 */
#include "printer/discovered_device.h"

#include <gtest/gtest.h>

namespace glimra {
namespace {

TEST(DiscoveredDevice, EqualityKeysAndTransportText) {
  const DiscoveredDevice usb{"usb-1", "Printer", "SN1", DiscoveredDevice::Transport::usb, "SN1"};
  DiscoveredDevice renamed = usb;
  renamed.name = "Office";
  EXPECT_NE(usb, renamed);
  DiscoveredDevice noSerial = usb;
  noSerial.serial.reset();
  EXPECT_NE(usb, noSerial);
  EXPECT_EQ(std::hash<DiscoveredDevice>{}(usb),
            std::hash<DiscoveredDevice>{}(DiscoveredDevice(usb)));

  const DiscoveredDevice ble{"AA:BB", "Printer", "SN1", DiscoveredDevice::Transport::ble, "AA:BB"};
  EXPECT_EQ(usb.printerKey(), "usb:SN1");
  EXPECT_EQ(ble.printerKey(), "ble:SN1");
  // Without a serial the key falls back to the first field, here usb-1, and keeps the transport
  // prefix.
  EXPECT_EQ(noSerial.printerKey(), "usb:usb-1");

  using T = DiscoveredDevice::Transport;
  EXPECT_EQ(json::enumFromText<T>("usb"), T::usb);
  EXPECT_EQ(json::enumFromText<T>("ble"), T::ble);
  for (const char* bad : {"USB", "Ble", "", " usb", "wifi"})
    EXPECT_FALSE(json::enumFromText<T>(bad)) << bad;
}

}  // namespace
}  // namespace glimra
