#pragma once

#include <memory>
#include <vector>

#include "library/import_store_gate.h"

namespace glimra {

// The gates of the work of one kind that writes files into the library (the imports, or the
// photos and packages dropped on the sheet), each piece of work with a gate of its own, so that
// they are held, closed and waited for together. Main thread.
class ImportStoreGates {
 public:
  // A gate for one piece of work, held when the others are; it leaves the set once nothing
  // holds it any more.
  std::shared_ptr<ImportStoreGate> open();
  // No file is written through the gates open now; those opened later are open.
  void close();
  // While held, nothing is written through them, and gates opened meanwhile start held.
  void holdStores();
  void letStoresGo();
  // Writes and traces under way through any of them.
  int underWay() const;

 private:
  // The gates still held by their work.
  std::vector<std::shared_ptr<ImportStoreGate>> live() const;

  std::vector<std::weak_ptr<ImportStoreGate>> gates_;
  int holds_ = 0;
};

}  // namespace glimra
