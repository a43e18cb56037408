#pragma once

#include <QString>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/file_fingerprint.h"
#include "platform/file_io.h"

namespace glimra {

// One of the files Glimra writes for the user (the open layout, the automatic library, a
// library loaded from a file) as this run last read or wrote it. Another program may put its
// own version there at any time, also while a save of seconds is being written (a sync tool
// bringing one made elsewhere, a backup restored), and a look at the path followed by a rename
// always leaves a gap for it. So a write puts its file in place by swapping names with what is
// there, in one step, and then judges what it swapped out: the file as known goes, anything
// else is kept under a dated name taken with a rename that never replaces. Where the file
// system cannot swap names, what is there is taken to a dated name just before the written file
// takes the name while it is free, and judged there.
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

  // How a write of `path` puts its file there (writeFileAtomically's `place`): where another
  // program's version was kept goes to `keptAside`, which must outlive the write. The write
  // fails, leaving that version where it is, when it cannot be kept.
  PlaceFile placing(QString path, std::optional<QString>& keptAside);
  // The same for a name the user has just chosen for the file (Save As): `seen` is the stamp of
  // what was there when it was chosen, which the user agreed to replace, or nothing when there
  // was none, unless a write of this run put its own file there since. A file found there
  // otherwise, put there since, is kept aside as above; a new name is taken only while nothing
  // has it. What is known is left as it is.
  PlaceFile placingAtNewName(QString path, std::optional<FileStamp> seen,
                             std::optional<QString>& keptAside);

  // Removes the file at `path` (the file a link there leads to) the same way: it is taken from
  // its name in one step and judged, the file as known removed and anything else kept under a
  // dated name. Where it was kept; nothing when it was not. Throws FileError, leaving it where
  // it was, when it could not be kept.
  std::optional<QString> remove(const QString& path);

  // Moments of a write on the writing thread where a test holds it, or puts another program's
  // version in place.
  struct Moments {
    // The written file is whole beside its target and about to be put in place.
    std::function<void()> beforePlace;
    // A file swapped out of the path is open to be read for its digest.
    std::function<void()> whileDigestRead;
    // The written file has just been put in place.
    std::function<void()> afterPlace;
  };
  void atMoments(Moments moments);

 private:
  // What a write may take the place of: the file as known, which `byStamp` tells by its stamp
  // alone (its bytes unknown).
  struct Replaceable {
    std::optional<FileFingerprint> file;
    bool byStamp = false;
  };
  // Puts `staged` at `target`, the file `path` leads to, in place of the file as known just
  // then, or else of what is `given`; where another version was kept goes to `keptAside` as
  // soon as it is.
  void place(const QString& path, const std::optional<Replaceable>& given, const QString& staged,
             const QString& target, std::optional<QString>& keptAside);
  // Judges what a swap or a removal took from `target` to `staged`; `putBack` returns it when it
  // cannot be kept.
  std::optional<QString> keepIfChangedElsewhere(const QString& staged, const QString& target,
                                                const Replaceable& replaceable,
                                                const Moments& moments,
                                                const std::function<void()>& putBack);
  // Where the file system cannot swap names: what is at `target` is taken to a dated name of its
  // own, the written file takes the name while nothing else has it, and what was taken is judged
  // where it now is (the file as known goes, anything else stays kept, its path in
  // `keptAside`), so that no version renamed there while it is read is written over. False when
  // another file took the name between the two, for the next round to take.
  bool placeWithoutExchange(const QString& staged, const QString& target,
                            const Replaceable& replaceable, const Moments& moments,
                            std::optional<QString>& keptAside);
  // Whether the file at `file` holds the bytes of `known`; false when it cannot be read.
  static bool hasKnownDigest(const QString& file, const FileFingerprint& known,
                             const Moments& moments);
  Moments moments() const;

  mutable std::mutex mutex_;
  QString path_;
  std::optional<FileFingerprint> known_;
  Moments moments_;
};

}  // namespace glimra
