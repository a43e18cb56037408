#include "library/import_store_gate.h"

namespace glimra {

bool ImportStoreGate::enter() {
  const std::lock_guard lock(mutex_);
  if (closed_) return false;
  ++underWay_;
  return true;
}

void ImportStoreGate::hold() {
  const std::lock_guard lock(mutex_);
  ++underWay_;
}

void ImportStoreGate::leave() {
  const std::lock_guard lock(mutex_);
  --underWay_;
}

void ImportStoreGate::close() {
  const std::lock_guard lock(mutex_);
  closed_ = true;
}

int ImportStoreGate::underWay() const {
  const std::lock_guard lock(mutex_);
  return underWay_;
}

}  // namespace glimra
