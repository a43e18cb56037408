/*
 * Keeps one map from peripheral address to serial, with lookups and stores taking the same mutex.
 * A lookup returns a copy, so callers hold nothing that points into the map after the lock is
 * released.
 */
#include "printer/revodu_ble_serial_cache.h"

namespace glimra {

RevOduBLESerialCache& RevOduBLESerialCache::shared() {
  static RevOduBLESerialCache cache;
  return cache;
}

std::optional<std::string> RevOduBLESerialCache::serial(const std::string& peripheralID) const {
  const std::lock_guard guard(lock_);
  const auto it = serialsByBLEIdentifier_.find(peripheralID);
  if (it == serialsByBLEIdentifier_.end()) return std::nullopt;
  return it->second;
}

void RevOduBLESerialCache::store(const std::string& peripheralID, const std::string& serial) {
  const std::lock_guard guard(lock_);
  serialsByBLEIdentifier_[peripheralID] = serial;
}

}  // namespace glimra
