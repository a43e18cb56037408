#include "printer/discovered_device.h"

#include "platform/hashing.h"

namespace glimra {

std::string DiscoveredDevice::printerKey() const {
  return std::string(json::enumText(transport)) + ":" + serial.value_or(id);
}

}  // namespace glimra

std::size_t std::hash<glimra::DiscoveredDevice>::operator()(
    const glimra::DiscoveredDevice& d) const noexcept {
  return glimra::hashValues(d.id, d.name, d.serial.has_value(), d.serial.value_or(std::string()),
                            std::string(glimra::json::enumText(d.transport)), d.endpointID);
}
