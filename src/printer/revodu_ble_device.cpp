/*
 * Holds the rules for what counts as a printer, how printers are ordered, what a usable address
 * looks like and how a device is hashed. They are free of state and shared by both scanners and
 * the transport.
 */
#include "printer/revodu_ble_device.h"

#include <QString>
#include <algorithm>
#include <array>

namespace glimra {

void sortByName(std::vector<RevOduBLEDevice>& devices) {
  std::stable_sort(
      devices.begin(), devices.end(),
      [](const RevOduBLEDevice& a, const RevOduBLEDevice& b) { return a.name < b.name; });
}

std::optional<std::string> printerName(const std::optional<std::string>& peripheralName,
                                       const std::optional<std::string>& localName) {
  // With an own name of "" and a local name of "Vavud 1" the result is "", which matches no word,
  // so the peripheral is not listed.
  const std::string name = peripheralName.value_or(localName.value_or(""));
  static constexpr std::array<const char*, 3> kWords = {"revodu", "vavud", "vudure"};
  const QString text = QString::fromStdString(name);
  const bool isPrinter = std::any_of(kWords.begin(), kWords.end(), [&](const char* word) {
    return text.contains(QLatin1String(word), Qt::CaseInsensitive);
  });
  if (!isPrinter) return std::nullopt;
  return name;
}

bool isBluetoothAddress(std::string_view text) {
  if (text.size() != 17) return false;
  bool allZero = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Indexes 2, 5, 8, 11 and 14 must be colons; the other twelve must be hex digits.
    if (i % 3 == 2) {
      if (c != ':') return false;
      continue;
    }
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    if (!hex) return false;
    allZero = allZero && c == '0';
  }
  return !allZero;
}

}  // namespace glimra

std::size_t std::hash<glimra::RevOduBLEDevice>::operator()(
    const glimra::RevOduBLEDevice& device) const noexcept {
  const std::hash<std::string> text;
  std::size_t seed = text(device.id);
  const auto combine = [&seed](std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  };
  combine(text(device.name));
  // Whether a serial exists is mixed in by itself, so a missing serial and an empty one, which are
  // unequal, take different paths through the hash.
  combine(device.serial ? 1 : 0);
  if (device.serial) combine(text(*device.serial));
  return seed;
}
