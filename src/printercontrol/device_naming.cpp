/*
 * Decides what a printer is called and boils a list of found printers down to one entry each. A
 * name comes from the user's stored overrides if the serial has one there, and otherwise from the
 * serial or the printer's own name. Deduplication keeps the order of first sight while merging,
 * then hands the result to the sort. Serials are matched exactly for overrides but without regard
 * to case when merging.
 */
#include "printercontrol/device_naming.h"

#include <QString>
#include <algorithm>
#include <map>

#include "platform/ascii_text.h"
#include "platform/file_name_order.h"
#include "platform/user_defaults.h"

namespace glimra {

std::optional<std::string> cleanSerial(const std::optional<std::string>& serial) {
  if (!serial) return std::nullopt;
  std::string trimmed = std::string(trimAsciiSpace(*serial));
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

std::optional<std::string> displayNameOverride(const UserDefaults& defaults,
                                               const std::string& serial) {
  const auto text = defaults.text(kPrinterDisplayNameOverridesKey);
  if (!text) return std::nullopt;
  try {
    const json::Value overrides = json::parse(*text);
    // The whole map must be text to text, or none of it is used.
    if (!overrides.is_object()) return std::nullopt;
    // One value that is not text discards the names of every other printer too, including the one
    // asked for.
    for (const auto& [key, value] : overrides.items()) {
      if (!value.is_string()) return std::nullopt;
    }
    const auto it = overrides.find(serial);
    if (it == overrides.end()) return std::nullopt;
    std::string name = std::string(trimAsciiSpace(it->get<std::string>()));
    if (name.empty()) return std::nullopt;
    return name;
  } catch (const json::DecodeError&) {
    return std::nullopt;
  }
}

std::string printerDisplayName(const UserDefaults& defaults,
                               const std::optional<std::string>& serial,
                               const std::string& ownName) {
  if (serial) {
    if (auto name = displayNameOverride(defaults, *serial)) return *name;
    // The last four characters, counted as characters, not bytes.
    const QString text = QString::fromStdString(*serial);
    // "AB1234" gives "RevOdu S1-1234"; a serial of four characters or fewer appears whole.
    return "RevOdu S1-" + text.right(4).toStdString();
  }
  const std::string trimmed = std::string(trimAsciiSpace(ownName));
  if (!trimmed.empty() &&
      QString::fromStdString(trimmed).contains(QStringLiteral("revodu"), Qt::CaseInsensitive)) {
    return trimmed;
  }
  return "RevOdu S1";
}

void sortDiscoveredDevices(std::vector<DiscoveredDevice>& devices) {
  const FileNameOrder before;
  // Stable, so entries with equal names do not swap places from one listing to the next.
  std::stable_sort(devices.begin(), devices.end(),
                   [&before](const DiscoveredDevice& a, const DiscoveredDevice& b) {
                     return before(QString::fromStdString(a.name), QString::fromStdString(b.name));
                   });
}

std::vector<DiscoveredDevice> dedupeDevices(const std::vector<DiscoveredDevice>& devices) {
  std::vector<DiscoveredDevice> kept;
  std::map<std::string, std::size_t> positionOfKey;
  for (const DiscoveredDevice& device : devices) {
    // The id stands in only when the serial is absent. " AB12" and "ab12" share the key "ab12".
    const std::string key =
        QString::fromStdString(std::string(trimAsciiSpace(device.serial.value_or(device.id))))
            .toLower()
            .toStdString();
    const auto it = positionOfKey.find(key);
    if (it == positionOfKey.end()) {
      positionOfKey.emplace(key, kept.size());
      kept.push_back(device);
      continue;
    }
    DiscoveredDevice& held = kept[it->second];
    // USB replaces Bluetooth LE in the same position, so the stored index stays right. In any
    // other pairing the entry seen first stays.
    if (held.transport == DiscoveredDevice::Transport::ble &&
        device.transport == DiscoveredDevice::Transport::usb) {
      held = device;
    }
  }
  sortDiscoveredDevices(kept);
  return kept;
}

}  // namespace glimra
