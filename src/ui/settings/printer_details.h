#pragma once

#include <QLocale>
#include <QString>
#include <QTime>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "printer/discovered_device.h"
#include "printercontrol/device_naming.h"
#include "printercontrol/diagnostics_snapshot.h"

namespace glimra {

class UserDefaults;

// The printer details' rules apart from the widgets: the user's display names for printers,
// the texts that name printers, and the raw diagnostics as copied.

// Printer key to display name. Stored text that is not a JSON object of texts reads as none.
using DisplayNameOverrides = std::map<std::string, std::string>;
DisplayNameOverrides storedDisplayNameOverrides(const UserDefaults& defaults);
void storeDisplayNameOverrides(UserDefaults& defaults, const DisplayNameOverrides& overrides);

// A device's key in the overrides: its serial, else its id, else its endpoint, trimmed; none
// when all three are blank.
std::optional<std::string> displayNameOverrideKey(const DiscoveredDevice& device);
// The user's name for the device, trimmed; none without a key or with a blank name.
std::optional<QString> deviceDisplayNameOverride(const DisplayNameOverrides& overrides,
                                                 const DiscoveredDevice& device);

// Saves the typed name for the device (trimmed; blank removes the name) and returns what the
// field shows afterwards. A device without a key changes nothing and keeps the typed text.
QString commitDisplayName(UserDefaults& defaults, const DiscoveredDevice& device,
                          const QString& typed);
void clearDisplayName(UserDefaults& defaults, const DiscoveredDevice& device);

// "Name · USB · Serial ABC" or "Name · BLE · Endpoint 89ABCDEF" (the endpoint's last 8).
QString deviceMenuLabel(const DiscoveredDevice& device, const DisplayNameOverrides& overrides);
// "Serial ABC", else "Endpoint 89ABCDEF".
QString displayNameSubtitle(const DiscoveredDevice& device);
// "USB" or "BLE".
QString transportLabel(const DiscoveredDevice& device);

// A trusted printer's name: the user's name stored for exactly this serial, else
// "RevOdu S1-" and the serial's last four characters.
QString trustedPrinterName(const std::string& serial, const DisplayNameOverrides& overrides);
// The trusted serials in the list's order: by code point of their composed form.
std::vector<std::string> trustedPrinterOrder(const std::set<std::string>& serials);

// Each row's label, a line feed and its value; a blank line between rows.
QString rawDiagnosticsText(const std::vector<DiagnosticRow>& rows);

// A time in the locale's medium style: hours, minutes and seconds as the locale writes them
// ("3:04:05 PM", "15:04:05"), without a time zone.
QString mediumTimeText(QTime time, const QLocale& locale);

}  // namespace glimra
