/*
 * Keeps the user's printer names as one JSON object in the user defaults, and builds the texts
 * that name printers and show diagnostics. Saving and clearing a name both read the whole map,
 * change one entry and write the whole map back. Lookups work on a map the caller has already
 * read. Saving, clearing and looking up a device's name share one key function, so a name is found
 * again while that key stays the same.
 */
#include "ui/settings/printer_details.h"

#include <QRegularExpression>
#include <algorithm>

#include "platform/json.h"
#include "platform/user_defaults.h"

namespace glimra {

namespace {

QString trimmed(const std::string& text) {
  return QString::fromStdString(text).trimmed();
}

QString lastCharacters(const QString& text, qsizetype count) {
  // A text no longer than `count` comes back whole: with 4, "AB12345" gives "2345" and "AB1" stays
  // "AB1".
  return text.size() > count ? text.right(count) : text;
}

}  // namespace

DisplayNameOverrides storedDisplayNameOverrides(const UserDefaults& defaults) {
  const auto text = defaults.text(kPrinterDisplayNameOverridesKey);
  if (!text) return {};
  try {
    const json::Value value = json::parse(*text);
    if (!value.is_object()) return {};
    DisplayNameOverrides overrides;
    for (const auto& [key, name] : value.items()) {
      // One value that is not a text makes the whole object read as none, including the names
      // already collected.
      if (!name.is_string()) return {};
      overrides.emplace(key, name.get<std::string>());
    }
    return overrides;
  } catch (const json::DecodeError&) {
    return {};
  }
}

void storeDisplayNameOverrides(UserDefaults& defaults, const DisplayNameOverrides& overrides) {
  json::Ordered object = json::Ordered::object();
  for (const auto& [key, name] : overrides) object[key] = name;
  defaults.setText(kPrinterDisplayNameOverridesKey, json::writeCompact(object));
}

std::optional<std::string> displayNameOverrideKey(const DiscoveredDevice& device) {
  for (const std::string& candidate :
       {device.serial.value_or(std::string()), device.id, device.endpointID}) {
    // The first candidate that is not blank after trimming wins: a serial of " " and an id of "x7
    // " give the key "x7".
    const QString key = trimmed(candidate);
    if (!key.isEmpty()) return key.toStdString();
  }
  return std::nullopt;
}

std::optional<QString> deviceDisplayNameOverride(const DisplayNameOverrides& overrides,
                                                 const DiscoveredDevice& device) {
  const auto key = displayNameOverrideKey(device);
  if (!key) return std::nullopt;
  const auto it = overrides.find(*key);
  if (it == overrides.end()) return std::nullopt;
  const QString name = trimmed(it->second);
  if (name.isEmpty()) return std::nullopt;
  return name;
}

QString commitDisplayName(UserDefaults& defaults, const DiscoveredDevice& device,
                          const QString& typed) {
  const auto key = displayNameOverrideKey(device);
  if (!key) return typed;
  DisplayNameOverrides overrides = storedDisplayNameOverrides(defaults);
  const QString name = typed.trimmed();
  if (name.isEmpty()) {
    // A blank name removes the entry instead of storing an empty text; with no entry there, erase
    // does nothing.
    overrides.erase(*key);
  } else {
    overrides[*key] = name.toStdString();
  }
  storeDisplayNameOverrides(defaults, overrides);
  return name;
}

void clearDisplayName(UserDefaults& defaults, const DiscoveredDevice& device) {
  const auto key = displayNameOverrideKey(device);
  if (!key) return;
  DisplayNameOverrides overrides = storedDisplayNameOverrides(defaults);
  overrides.erase(*key);
  storeDisplayNameOverrides(defaults, overrides);
}

QString transportLabel(const DiscoveredDevice& device) {
  return QString::fromUtf8(json::enumText(device.transport)).toUpper();
}

QString displayNameSubtitle(const DiscoveredDevice& device) {
  const QString serial = trimmed(device.serial.value_or(std::string()));
  if (!serial.isEmpty()) return QStringLiteral("Serial ") + serial;
  // Trimmed before the cut, so blanks at the end do not use up the eight characters.
  return QStringLiteral("Endpoint ") + lastCharacters(trimmed(device.endpointID), 8);
}

QString deviceMenuLabel(const DiscoveredDevice& device, const DisplayNameOverrides& overrides) {
  const QString name =
      deviceDisplayNameOverride(overrides, device).value_or(QString::fromStdString(device.name));
  return name + QStringLiteral(" \u00B7 ") + transportLabel(device) + QStringLiteral(" \u00B7 ") +
         displayNameSubtitle(device);
}

QString trustedPrinterName(const std::string& serial, const DisplayNameOverrides& overrides) {
  const auto it = overrides.find(serial);
  if (it != overrides.end()) {
    const QString name = trimmed(it->second);
    if (!name.isEmpty()) return name;
  }
  return QStringLiteral("RevOdu S1-") + lastCharacters(QString::fromStdString(serial), 4);
}

std::vector<std::string> trustedPrinterOrder(const std::set<std::string>& serials) {
  // Pairs each serial with its composed UTF-32 form, because UTF-16 order would put characters
  // above U+FFFF before those from U+E000 to U+FFFF. Serials that compose to the same text keep
  // the set's order through the stable sort.
  std::vector<std::pair<std::u32string, std::string>> keyed;
  for (const std::string& serial : serials) {
    const QList<uint> codePoints =
        QString::fromStdString(serial).normalized(QString::NormalizationForm_C).toUcs4();
    keyed.emplace_back(std::u32string(codePoints.begin(), codePoints.end()), serial);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> order;
  for (auto& entry : keyed) order.push_back(std::move(entry.second));
  return order;
}

QString rawDiagnosticsText(const std::vector<DiagnosticRow>& rows) {
  QStringList parts;
  for (const DiagnosticRow& row : rows) {
    // `+` binds tighter than `<<`, so a row becomes one list entry and the blank line falls
    // between rows, not between a label and its value.
    parts << QString::fromStdString(row.label) + u'\n' + QString::fromStdString(row.value);
  }
  return parts.join(QStringLiteral("\n\n"));
}

QString mediumTimeText(QTime time, const QLocale& locale) {
  // Qt knows a short time (no seconds) and a long one (with the zone); the medium style is the
  // long one without its zone, and without the brackets some locales put around it.
  static const QRegularExpression zone(QStringLiteral("\\s*[(\\[]?t+[)\\]]?\\s*"));
  QString format = locale.timeFormat(QLocale::LongFormat);
  // A single space takes the zone's place so that its neighbours do not run together; "h:mm:ss AP
  // (t)" becomes "h:mm:ss AP " and the trim below drops the end.
  format.replace(zone, QStringLiteral(" "));
  return locale.toString(time, format.trimmed());
}

}  // namespace glimra
