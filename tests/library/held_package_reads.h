#pragma once

#include "library/library_manager.h"
#include "support/held_reads.h"

namespace glimra::testing {

// Holds each read of a package the user hands over, drops or imports as it begins, until let go.
class HeldPackageReads : public HeldReadsOf<LibraryManager> {
 public:
  explicit HeldPackageReads(LibraryManager& manager)
      : HeldReadsOf(manager, &LibraryManager::packageReadBegins) {}
};

}  // namespace glimra::testing
