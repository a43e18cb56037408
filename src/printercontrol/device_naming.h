#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printer/discovered_device.h"

namespace glimra {

class UserDefaults;

inline constexpr std::string_view kPrinterDisplayNameOverridesKey =
    "printerDisplayNameOverridesJSON";

// The serial number as printers report it, without padding; empty counts as none.
std::optional<std::string> cleanSerial(const std::optional<std::string>& serial);

// The user's name for the printer with this serial, from "printerDisplayNameOverridesJSON";
// unreadable overrides and names of only blanks give none.
std::optional<std::string> displayNameOverride(const UserDefaults& defaults,
                                               const std::string& serial);

// How a printer is listed: the user's name for its serial, else "RevOdu S1-" and the last
// four characters of the serial, else its own name when that names one of ours, else
// "RevOdu S1". `serial` is already cleaned.
std::string printerDisplayName(const UserDefaults& defaults,
                               const std::optional<std::string>& serial,
                               const std::string& ownName);

// By name in the desktop's file-name order (case-insensitive, digit runs as numbers); equal
// names keep their order.
void sortDiscoveredDevices(std::vector<DiscoveredDevice>& devices);

// One entry per printer (by serial, else id, trimmed and lower-cased), the USB entry
// winning over a Bluetooth LE one; sorted.
std::vector<DiscoveredDevice> dedupeDevices(const std::vector<DiscoveredDevice>& devices);

}  // namespace glimra
