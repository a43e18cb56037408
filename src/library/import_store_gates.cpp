/*
 * The set keeps weak pointers, so it prolongs no gate's life; live() takes shared ones while a
 * call goes through them.
 */
#include "library/import_store_gates.h"

#include <algorithm>

namespace glimra {

std::shared_ptr<ImportStoreGate> ImportStoreGates::open() {
  // Expired gates are dropped here only; live() merely skips them.
  std::erase_if(gates_, [](const std::weak_ptr<ImportStoreGate>& gate) { return gate.expired(); });
  auto gate = std::make_shared<ImportStoreGate>();
  // With two holds in force a new gate takes two, so the same two releases that free the older
  // gates free it too.
  for (int hold = 0; hold < holds_; ++hold) gate->holdStores();
  gates_.push_back(gate);
  return gate;
}

std::vector<std::shared_ptr<ImportStoreGate>> ImportStoreGates::live() const {
  std::vector<std::shared_ptr<ImportStoreGate>> gates;
  for (const std::weak_ptr<ImportStoreGate>& gate : gates_) {
    if (auto held = gate.lock()) gates.push_back(std::move(held));
  }
  return gates;
}

void ImportStoreGates::close() {
  for (const auto& gate : live()) gate->close();
}

void ImportStoreGates::holdStores() {
  ++holds_;
  for (const auto& gate : live()) gate->holdStores();
}

void ImportStoreGates::letStoresGo() {
  if (holds_ == 0) return;
  --holds_;
  for (const auto& gate : live()) gate->letStoresGo();
}

int ImportStoreGates::underWay() const {
  int underWay = 0;
  for (const auto& gate : live()) underWay += gate->underWay();
  return underWay;
}

}  // namespace glimra
