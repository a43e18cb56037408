#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimra {

// A printer seen by a Bluetooth LE scan.
struct RevOduBLEDevice {
  std::string id;  // the peripheral's Bluetooth address in upper-case text
  std::string name;
  std::optional<std::string> serial;

  friend bool operator==(const RevOduBLEDevice&, const RevOduBLEDevice&) = default;
};

// Device lists are ordered by name in plain byte order; devices of equal name keep their
// relative order.
void sortByName(std::vector<RevOduBLEDevice>& devices);

// The name an advertising peripheral is listed under, or nothing when it is not one of our
// printers. The peripheral's own name wins whenever it has one, even an empty one; the
// advertised local name stands in only when it has none.
std::optional<std::string> printerName(const std::optional<std::string>& peripheralName,
                                       const std::optional<std::string>& localName);

// Whether the text is a Bluetooth address: six pairs of hex digits joined by colons, not
// all zero.
bool isBluetoothAddress(std::string_view text);

}  // namespace glimra

template <>
struct std::hash<glimra::RevOduBLEDevice> {
  std::size_t operator()(const glimra::RevOduBLEDevice& device) const noexcept;
};
