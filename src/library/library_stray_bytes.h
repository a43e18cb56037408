#pragma once

#include <QString>
#include <optional>

#include "library/library_file_reader.h"
#include "platform/dialogs.h"
#include "platform/file_set_aside.h"

namespace glimra {

// A library file found to hold bytes after its library (a second library appended, say), and
// what was done to keep them before a save rewrites the file without them.
struct LibraryStrayBytes {
  QString path;
  LibraryFileReader::StrayBytes stray;
  // Where the whole file was kept; nothing when no copy could be made.
  std::optional<KeptCopy> keptWhole;
  // No save can rewrite the file (a read-only file, a read-only share): it stays as it is.
  bool readOnly = false;

  // Keeps the file at `path`, which holds `stray` after its library, whole beside it unless a
  // copy of it as it is was kept there before: on a worker. A copy stops once `stop` is
  // cancelled (the process is ending), and nothing is kept then.
  static LibraryStrayBytes keep(QString path, LibraryFileReader::StrayBytes stray,
                                const CancelToken& stop);

  // How the library goes on from here.
  enum class Next {
    rewrite,  // saved without the bytes, the whole file being kept
    ask,      // nothing could be kept: not saved over until the user agrees
    leaveBe,  // nothing can rewrite it
  };
  Next next() const;

  // Whether the user hears of them now: not when they were told as the copy kept before was
  // made.
  bool toBeTold() const { return !keptWhole || !keptWhole->keptBefore; }
  // What the user is told, and for Next::ask asked, where the answer kLeaveOut agrees to
  // leave the bytes out of the file.
  Alert alert() const;
  // What a save of the library to the file loses, for the questions that ask whether to save.
  QString whatSavingLoses() const;
  static constexpr int kLeaveOut = 1;
};

}  // namespace glimra
