#pragma once

#include <optional>
#include <string>

#include "printer/ble_peripheral_port.h"

namespace glimra {

// Decides when to tell the user that there is no Bluetooth adapter. Every scan finds it
// missing again; the user is told once, in words, and again only after an adapter has come
// and gone.
class MissingAdapterNotice {
 public:
  // The line to log for the adapter's state as a scan finds it, if one is due.
  std::optional<std::string> lineFor(BLEAdapterState state);

 private:
  bool told_ = false;
};

}  // namespace glimra
