/*
 * Checks the rules that turn raw printer details into a device list: choosing a display name,
 * cleaning serial numbers, merging entries for the same printer, and sorting. Names depend on
 * overrides stored as JSON text in the user defaults, so those tests write the text first; the
 * others work on plain values.
 */
#include "printercontrol/device_naming.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "platform/user_defaults.h"

namespace glimra {
namespace {

using Transport = DiscoveredDevice::Transport;

class DeviceNamingTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  UserDefaults defaults{dir.path() + "/defaults.json"};
};

TEST_F(DeviceNamingTest, NamingRules) {
  // In the raw string, \n is a JSON escape that becomes a real line break on parsing, so the
  // trimming has to remove it too.
  defaults.setText("printerDisplayNameOverridesJSON",
                   R"({"SN0001234":"  Kitchen printer \n","SN0005678":"   "})");
  struct Case {
    std::optional<std::string> serial;
    std::string ownName;
    std::string expected;
  };
  // An override comes first, then the model name with the last four characters of the serial, so
  // SN0009999 ends in 9999. Without a serial, the printer's own name is kept if it contains the
  // brand in any letter case; otherwise the model name stands in.
  const std::vector<Case> cases{
      {"SN0001234", "RevOdu S1", "Kitchen printer"},  // override, trimmed
      {"SN0005678", "RevOdu S1", "RevOdu S1-5678"},   // override of blanks only is ignored
      {"SN0009999", "RevOdu S1", "RevOdu S1-9999"},
      {"A1Z", "RevOdu S1", "RevOdu S1-A1Z"},  // shorter than four: the whole serial
      {std::nullopt, "  my REVODU unit ", "my REVODU unit"},
      {std::nullopt, "Printer", "RevOdu S1"},
      {std::nullopt, "   ", "RevOdu S1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(printerDisplayName(defaults, c.serial, c.ownName), c.expected);
  }
}

TEST_F(DeviceNamingTest, UnreadableOverridesAreIgnored) {
  // The third text has a usable entry, but the number beside it makes the whole set invalid, so
  // "A" is not used.
  for (const char* text : {"not json", R"(["SN0001234"])", R"({"SN0001234":"A","X":3})"}) {
    SCOPED_TRACE(text);
    defaults.setText("printerDisplayNameOverridesJSON", text);
    EXPECT_EQ(printerDisplayName(defaults, "SN0001234", ""), "RevOdu S1-1234");
  }
}

TEST(CleanSerialTest, TrimsAndTreatsEmptyAsNone) {
  EXPECT_EQ(cleanSerial(" \tAB12\r\n"), "AB12");
  EXPECT_EQ(cleanSerial(" \n"), std::nullopt);
  EXPECT_EQ(cleanSerial(std::nullopt), std::nullopt);
}

// The ID fills both the first and the last field, so it is copied and not moved.
DiscoveredDevice device(std::string id, std::string name, std::optional<std::string> serial,
                        Transport transport) {
  return {id, std::move(name), std::move(serial), transport, id};
}

TEST(DedupeDevicesTest, OnePerPrinterAndUsbWins) {
  const std::vector<DiscoveredDevice> listed{
      device("AA:BB", "RevOdu S1-1234", " ab1234 ", Transport::ble),
      device("AB1234", "RevOdu S1-1234", "AB1234", Transport::usb),
      device("CD5678", "RevOdu S1-5678", "CD5678", Transport::usb),
      device("cd5678", "RevOdu S1-5678", "cd5678", Transport::usb),  // first USB stays
      device("EE:FF", "RevOdu S1", std::nullopt, Transport::ble),
      device("CD5678-ble", "RevOdu S1-5678", "CD5678", Transport::ble),  // USB held first
  };
  // Serials are compared trimmed and without regard to case, so " ab1234 " and "AB1234" are one
  // printer. An entry without a serial cannot be matched and stays. The result does not keep the
  // input order: the fifth entry comes first.
  const auto kept = dedupeDevices(listed);
  ASSERT_EQ(kept.size(), 3U);
  EXPECT_EQ(kept[0].id, "EE:FF");
  EXPECT_EQ(kept[1], listed[1]);
  EXPECT_EQ(kept[2], listed[2]);
}

TEST(SortDiscoveredDevicesTest, CaseInsensitiveNumericAndStable) {
  std::vector<DiscoveredDevice> devices{
      device("1", "printer 10", std::nullopt, Transport::usb),
      device("2", "Printer 9", std::nullopt, Transport::usb),
      device("3", "attic", std::nullopt, Transport::usb),
      device("4", "PRINTER 9", std::nullopt, Transport::ble),
      device("5", "Basement", std::nullopt, Transport::usb),
  };
  sortDiscoveredDevices(devices);
  std::vector<std::string> ids;
  for (const auto& d : devices) ids.push_back(d.id);
  // Digits compare as numbers, so 9 comes before 10. Devices 2 and 4 differ only in letter case
  // and keep their input order.
  EXPECT_EQ(ids, (std::vector<std::string>{"3", "5", "2", "4", "1"}));
}

}  // namespace
}  // namespace glimra
