#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/json.h"

namespace glimra {

// A printer the user can choose: one entry of the printer list.
struct DiscoveredDevice {
  enum class Transport { usb, ble };

  std::string id;    // identity in lists and pickers
  std::string name;  // shown to the user
  std::optional<std::string> serial;
  Transport transport = Transport::usb;
  // What the link needs to reach the printer: for USB its serial number, for Bluetooth LE
  // the peripheral's address in upper-case text.
  std::string endpointID;

  // "usb" or "ble", a colon, and the serial number (else the id): groups print jobs and
  // their workers by printer.
  std::string printerKey() const;

  friend bool operator==(const DiscoveredDevice&, const DiscoveredDevice&) = default;
};

// Whether two printer records are one printer: the same printer key, or the same Bluetooth
// LE peripheral. A Bluetooth LE printer is keyed by its address until its serial number is
// known and by the serial number after that; what was started under either must still see
// the other (jobs wait for each other, a read waits for a job).
bool isSamePrinter(const DiscoveredDevice& a, const DiscoveredDevice& b);

}  // namespace glimra

template <>
struct glimra::json::EnumTexts<glimra::DiscoveredDevice::Transport> {
  static constexpr std::array<EnumText<DiscoveredDevice::Transport>, 2> all{{
      {"usb", DiscoveredDevice::Transport::usb},
      {"ble", DiscoveredDevice::Transport::ble},
  }};
};

template <>
struct std::hash<glimra::DiscoveredDevice> {
  std::size_t operator()(const glimra::DiscoveredDevice& device) const noexcept;
};
