#pragma once

#include <QString>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/file_fingerprint.h"

namespace glimra {

// One of the files Glimra writes for the user (the open layout, the automatic library, a
// library loaded from a file) as this run last read or wrote it. Another program may put its
// own version there at any time, also while a save of seconds is being written (a sync tool
// bringing one made elsewhere, a backup restored): each write looks again just before its
// staged file is renamed into place (writeFileAtomically's `beforePlace`) and moves such a
// version aside under a dated name, taken with a rename that never replaces, rather than
// write over it.
//
// The writes run on a worker while other threads ask what is known: any thread may use it.
class OwnedFile {
 public:
  // The file at `path` as just read or written there; nothing when there is none.
  void know(QString path, std::optional<FileFingerprint> known);
  // The same for the file at `path` as it is now; nothing is known when it cannot be read.
  void knowAsItIs(QString path);
  // What is known of the file at `path`; nothing when another file is the one known.
  std::optional<FileFingerprint> knownAt(const QString& path) const;

  // The look just before `path` is written over or removed: a file another program put there
  // since it was known is moved aside (see setAsideIfChangedElsewhere). Where it went; nothing
  // when none had to be. Throws FileError when it could not be moved: the write must not go on.
  std::optional<QString> setAsideChangedElsewhere(const QString& path);

  // Runs `step` on the writing thread just before each look: where a test holds a write whose
  // staged file is whole, or puts another program's version in place at that moment.
  void beforeEachLook(std::function<void()> step);

 private:
  mutable std::mutex mutex_;
  QString path_;
  std::optional<FileFingerprint> known_;
  std::function<void()> beforeLook_;
};

}  // namespace glimra
