#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/file_stamp.h"

namespace glimra {

// A file could not be read or written; the message is fit to show to the user.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file no longer holds what was read of it: another program rewrote it or cut it short
// meanwhile. Reading it again may well succeed.
class FileChanged : public FileError {
 public:
  using FileError::FileError;
  // The error of the file at `path`, for the user.
  static FileChanged whileRead(const QString& path);
};

// Whether a write waits until the file is on the disk. Copies the application can make again
// from what it holds (the images a library or a layout holds, written out as files) are written
// without, and synced together once the last is written (syncFolder): a sync for each held a
// slow disk for seconds on every image.
enum class Durability { synced, unsynced };

// Puts a written file, whole on the disk under its temporary name `staged` beside `target` (the
// file a link at the path written leads to), at `target` in place of whatever is there: what a
// write of a file with an owner does rather than a plain rename (see OwnedFile). When it throws,
// `staged` holds the written file still, or nothing.
using PlaceFile = std::function<void(const QString& staged, const QString& target)>;

// Writes through a temporary file in the same folder and renames it over the target, so a
// crash or a full disk never leaves a half-written file behind. Creates missing folders.
// A file written over keeps its permissions and, where the process may give it, its group;
// through a symbolic link the file it leads to is written over and the link stays. A file its
// owner may not write is not written over: FileError says it is read-only. `place`, when
// given, puts the temporary file in place once it is whole on the disk, in place of the rename.
// When it throws, the target stays as it is and the temporary file goes. Gives the stamp of
// the file written, taken from the file itself before it had its name: a look at the path after
// the rename may find another program's file put there meanwhile.
FileStamp writeFileAtomically(const QString& path, const QByteArray& bytes,
                              const PlaceFile& place = {});
// Looks at a file written whole under its temporary name `staged` before it is put in place,
// and throws (a FileError with the user's text) when it must not be: the file at the path then
// stays as it is.
using CheckFile = std::function<void(const QString& staged)>;

// The same for content produced in pieces (large documents are never held whole in memory).
// What an earlier run's write of the same file left under a temporary name, cut off with that
// run (killed during a save), goes once the file is written. Unsynced, the file is put in place
// without waiting for the disk (see Durability). `check`, when given, looks at the written file
// before it is put in place.
FileStamp writeFileAtomically(const QString& path,
                              const std::function<void(QIODevice& file)>& writeContent,
                              const PlaceFile& place = {},
                              Durability durability = Durability::synced,
                              const CheckFile& check = {});

// The same for a copy that can be made again: written over in one step, but not forced to the
// disk (see Durability). Throws FileError.
void writeCopyAtomically(const QString& path, const QByteArray& bytes);

// Forces what was written into `folder` to the disk, with one sync for all of it (and whatever
// else waits on the same file system): the end of a set of copies written without a sync each.
// Throws FileError when the disk reports a failure.
void syncFolder(const QString& folder);

// Writes every file of a set or none: each is written beside its target under a temporary
// name first, and only when all are whole on the disk are they renamed into place, replacing
// files of the same names. When a write fails the temporary files are removed and nothing
// that was there before is touched. Files are written over as above. Creates no folders.
// Throws FileError.
struct FileContent {
  QString path;
  QByteArray bytes;
};
void writeFileSetAtomically(const std::vector<FileContent>& files);

// A new name for the temporary file a write of `path` goes to first, beside the file it leads
// to: ".glimra-<tag>-<random>.part", the tag made from that file's name, so that what a write
// cut off leaves can be matched to the file it was meant to be.
QString stagedFileName(const QString& path);
// The temporary files that writes of `path` left beside it under their own names, cut off
// before they were renamed into place (the process killed meanwhile): whole or not, newest
// first. A write under way has one too.
QStringList stagedFilesOf(const QString& path);
// Every such temporary file in `folder`, whatever file it was written for.
QStringList stagedFilesIn(const QString& folder);
// Removes those of `staged` that an earlier run left, cut off with it: a write of this run
// removes its own file when it fails, so one of this run is a write still under way.
void removeStagedFilesOfEarlierRuns(const QStringList& staged);

// Renames `from` to `to` unless something has that name already (a file, a folder, a link,
// one that leads nowhere too): false then, and both stay as they are. The name is looked at and
// taken in one step, so that a file another program puts at `to` meanwhile is never replaced;
// where the file system cannot do that, by giving the file `to` as a second name, which is
// refused when taken, and removing `from`; where it has no second names either (FAT or exFAT
// through FUSE), by a look and a plain rename. Throws FileError when the rename fails otherwise.
bool renameWithoutReplacing(const QString& from, const QString& to);

// How exchangeFiles went.
enum class Exchange {
  done,         // each has the other's name now
  nothingAtTo,  // nothing had the name `to`: nothing was renamed
  unsupported,  // the file system (or the system) cannot swap two names in one step
};
// Swaps the names of `from` and `to` in one step, so that nothing another program renames to
// `to` meanwhile is lost between a look and a rename: whatever had the name `to` has the name
// `from` afterwards, to be judged. Throws FileError when the swap fails otherwise.
Exchange exchangeFiles(const QString& from, const QString& to);

// Whether a write of `path` could put its file there: the file the path leads to, if any, is
// not one writeFileAtomically refuses as read-only, and its folder takes new files (not a
// read-only share).
bool mayBeRewritten(const QString& path);

// Renames `from` over `to`, replacing what has that name. Throws FileError naming `to`.
void renameReplacing(const QString& from, const QString& to);

// The file a symbolic link at `path` leads to (through links to links), as an absolute path;
// `path` itself when it is a loop of links. What a save through a link writes.
QString linkedFile(const QString& path);

// The largest file read whole into memory (an image a layout or library embeds, say).
inline constexpr qint64 kMaxWholeFileBytes = qint64{1} << 31;

// Reads a whole file; throws FileError when it is not a regular file (after following links),
// cannot be opened or holds more than `maxBytes`, whatever size it reports.
QByteArray readFile(const QString& path, qint64 maxBytes = kMaxWholeFileBytes);

// Opens a regular file (after following links) that reports at most `maxBytes` for reading;
// throws FileError otherwise. A device, FIFO or folder is refused before it is read, and
// nothing here can block on one.
std::unique_ptr<QFile> openRegularFile(const QString& path, qint64 maxBytes);

// Reads what is left of `file`, but no more than `maxBytes`; throws FileError, naming `path`,
// when there is more or reading fails. A file opened by its descriptor has no name of its own.
QByteArray readAtMost(QFile& file, const QString& path, qint64 maxBytes);

// Exactly `length` bytes of an open file from `offset`, leaving its position alone, so that
// threads may read the same file at once; nothing when the file no longer holds them or
// reading fails. A file cut short while it is read gives nothing, never a signal.
std::optional<QByteArray> readAt(QFile& file, qint64 offset, qint64 length);

// Writes `bytes` as "<stem>.<extension>" in `folder`, or, when a file of that name holds
// other bytes, as "<stem>-1.<extension>", "<stem>-2.<extension>" and so on. A file that
// already holds the same bytes is reused; a different one is never overwritten. Gives the
// path written or reused. For copies that can be made again from their source: a new file is
// whole once it has its name, but is not forced to the disk (see syncFolder). Throws FileError.
QString writeFileOnce(const QString& folder, const QString& stem, const QString& extension,
                      const QByteArray& bytes);

}  // namespace glimra
