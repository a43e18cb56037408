#pragma once

#include <QString>
#include <optional>
#include <string>

#include "printer/discovered_device.h"

namespace glimra {

// The key a printer's display name is overridden under: its trimmed serial, else its id,
// else its endpoint; nothing when all are blank.
std::optional<QString> displayNameOverrideKey(const DiscoveredDevice& device);

// The name the inspector shows for a printer: the user's override from the JSON object text
// of "printerDisplayNameOverridesJSON", else its own name, else a name from its serial.
QString printerDisplayName(const DiscoveredDevice& device, const std::string& overridesJSON);

// The printer of a queued job: its own copy of the device, no overrides.
QString queuedPrinterName(const DiscoveredDevice& device);

}  // namespace glimra
