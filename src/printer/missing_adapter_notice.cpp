#include "printer/missing_adapter_notice.h"

#include <utility>

namespace glimra {

std::optional<std::string> MissingAdapterNotice::lineFor(BLEAdapterState state) {
  if (state != BLEAdapterState::unsupported) {
    // Off, unauthorised or still starting: an adapter is there, so a later loss is news.
    if (state != BLEAdapterState::unknown && state != BLEAdapterState::resetting) told_ = false;
    return std::nullopt;
  }
  if (std::exchange(told_, true)) return std::nullopt;
  return "[Glimra BLE] No Bluetooth adapter found: printers are looked for over USB only";
}

}  // namespace glimra
