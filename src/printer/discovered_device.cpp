/*
 * Derives a printer's grouping key and compares and hashes printer records.
 */
#include "printer/discovered_device.h"

#include "platform/hashing.h"

namespace glimra {

std::string DiscoveredDevice::printerKey() const {
  return std::string(json::enumText(transport)) + ":" + serial.value_or(id);
}

bool isSamePrinter(const DiscoveredDevice& a, const DiscoveredDevice& b) {
  if (a.printerKey() == b.printerKey()) return true;
  constexpr auto ble = DiscoveredDevice::Transport::ble;
  // Matches "ble:" plus address with "ble:" plus serial when both share an endpoint. Empty
  // endpoints are excluded, or two records lacking one would match.
  return a.transport == ble && b.transport == ble && !a.endpointID.empty() &&
         a.endpointID == b.endpointID;
}

}  // namespace glimra

std::size_t std::hash<glimra::DiscoveredDevice>::operator()(
    const glimra::DiscoveredDevice& d) const noexcept {
  // Covers the fields that == compares; has_value tells a missing serial from an empty one.
  return glimra::hashValues(d.id, d.name, d.serial.has_value(), d.serial.value_or(std::string()),
                            std::string(glimra::json::enumText(d.transport)), d.endpointID);
}
