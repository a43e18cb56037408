#pragma once

#include <QString>
#include <cerrno>

namespace glimra::testing {

// A folder on a file system that has neither renameat2's flags nor links, as FAT or exFAT
// mounted through FUSE (or a phone, or some shares) answers: while one lives, a rename there
// with RENAME_NOREPLACE to a free name or with RENAME_EXCHANGE with a file fails with
// `renameError`, and link() and linkat() fail with EPERM, for every thread of the test program.
// What the system itself answers before it asks the file system (a taken name, a missing one)
// stays.
//
// The test program that uses it answers those calls itself in place of the C library's.
class RefusedRenames {
 public:
  explicit RefusedRenames(const QString& folder, int renameError = EINVAL);
  ~RefusedRenames();
  RefusedRenames(const RefusedRenames&) = delete;
  RefusedRenames& operator=(const RefusedRenames&) = delete;
};

}  // namespace glimra::testing
