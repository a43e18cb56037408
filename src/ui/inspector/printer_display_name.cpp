/*
 * Works out which name to show for a printer, from the user's overrides or from the device's own
 * data. printerDisplayName looks for an override under the key from displayNameOverrideKey and
 * drops to fallbackName when a step fails, while queuedPrinterName goes straight there. Texts are
 * trimmed before they are tested, so one made only of spaces counts as missing.
 */
#include "ui/inspector/printer_display_name.h"

#include <algorithm>

#include "platform/json.h"

namespace glimra {

namespace {

QString trimmed(const std::string& text) {
  return QString::fromStdString(text).trimmed();
}

// The device's own name, else the model name with the serial's last four characters.
QString fallbackName(const DiscoveredDevice& device) {
  if (const QString name = trimmed(device.name); !name.isEmpty()) return name;
  if (device.serial) {
    // A serial ending in 5678 puts 5678 after the model name; one shorter than four characters is
    // used whole.
    if (const QString serial = trimmed(*device.serial); !serial.isEmpty()) {
      return QStringLiteral("RevOdu S1-") + serial.right(4);
    }
  }
  return QStringLiteral("RevOdu S1");
}

}  // namespace

std::optional<QString> displayNameOverrideKey(const DiscoveredDevice& device) {
  for (const std::string* candidate :
       {device.serial ? &*device.serial : nullptr, &device.id, &device.endpointID}) {
    if (!candidate) continue;
    if (const QString key = trimmed(*candidate); !key.isEmpty()) return key;
  }
  return std::nullopt;
}

QString printerDisplayName(const DiscoveredDevice& device, const std::string& overridesJSON) {
  if (const auto key = displayNameOverrideKey(device)) {
    try {
      const json::Value overrides = json::parse(overridesJSON);
      // A single value that is not text discards the whole object, even when the entry for this
      // printer is text.
      const bool allText =
          overrides.is_object() && std::all_of(overrides.begin(), overrides.end(),
                                               [](const auto& v) { return v.is_string(); });
      if (allText) {
        // The lookup is exact and the key is trimmed, so an entry stored with outer spaces in its
        // key is not found.
        const auto found = overrides.find(key->toStdString());
        if (found != overrides.end() && found->is_string()) {
          if (const QString name = trimmed(found->get<std::string>()); !name.isEmpty()) {
            return name;
          }
        }
      }
    } catch (const std::exception&) {
      // Text that is not JSON names nothing.
    }
  }
  return fallbackName(device);
}

QString queuedPrinterName(const DiscoveredDevice& device) {
  return fallbackName(device);
}

}  // namespace glimra
