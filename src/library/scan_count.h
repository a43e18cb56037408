#pragma once

#include <QPointer>

#include "library/library_manager.h"

namespace glimra {

// Keeps the manager's scan counter raised for its own lifetime, also when the work it
// guards ends early or throws; a manager that is gone by then is left alone.
class ScanCount {
 public:
  explicit ScanCount(LibraryManager* manager) : manager_(manager) { manager_->raiseScanCount(); }
  ~ScanCount() {
    if (manager_) manager_->lowerScanCount();
  }
  ScanCount(const ScanCount&) = delete;
  ScanCount& operator=(const ScanCount&) = delete;

 private:
  QPointer<LibraryManager> manager_;
};

}  // namespace glimra
