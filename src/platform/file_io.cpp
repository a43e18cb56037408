#include "platform/file_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

namespace glimra {
namespace {

// What is read at a time past the size a file reports.
constexpr std::size_t kReadPieceBytes = std::size_t{64} << 10;

// What the system itself follows before it gives up on a chain of links.
constexpr int kMaxLinkHops = 40;

std::string describe(const QString& path, const QString& what, const QString& reason) {
  return QStringLiteral("Could not %1 \u201C%2\u201D: %3")
      .arg(what, QFileInfo(path).fileName(), reason)
      .toStdString();
}

FileError notRegularFile(const QString& path) {
  return FileError(describe(path, "open", QStringLiteral("it is not a regular file")));
}

FileError tooLarge(const QString& path) {
  return FileError(describe(path, "open", QStringLiteral("the file is too large")));
}

// The temporary files of writes (see stagedFileName).
constexpr QLatin1StringView kStagedPrefix(".glimra-");
constexpr QLatin1StringView kStagedSuffix(".part");

// The same for a name in every run: 32 bits of FNV-1a over its bytes, in base 36.
QString nameTag(const QString& fileName) {
  std::uint32_t hash = 2166136261u;
  for (const char byte : QFile::encodeName(fileName)) {
    hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
  }
  return QString::number(hash, 36);
}

// When this process began, near enough: it is read as the program loads.
const struct timespec kProcessBegan = [] {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}();

bool before(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The temporary files in `folder` whose names begin ".glimra-<infix>", newest first.
QStringList stagedFilesMatching(const QString& folder, const QString& infix) {
  const QDir dir(folder);
  QStringList found;
  for (const QString& name :
       dir.entryList({QString(kStagedPrefix) + infix + QLatin1Char('*') + kStagedSuffix},
                     QDir::Files | QDir::Hidden | QDir::System, QDir::Time)) {
    found.append(dir.filePath(name));
  }
  return found;
}

bool isRegular(const struct stat& info) {
  return S_ISREG(info.st_mode);
}

// Whether a rename's flag or a link failed with `error` because the file system (or the
// system) has no such step, rather than for the files themselves: EINVAL where it cannot
// refuse or swap in the rename, ENOSYS without the call, and EPERM or EOPNOTSUPP where a
// file system through FUSE has no links or no flags. A refusal of the files themselves
// (permissions, a sticky folder) then comes back from the plain rename that follows.
bool refusesTheCall(int error) {
  return error == EINVAL || error == ENOSYS || error == EPERM || error == EOPNOTSUPP;
}

// Writes to the temporary file's descriptor through a buffer of its own. Qt's buffered file
// loses the reason of a short write ("Unknown error"), and when its last buffer fails to
// reach the disk on commit it still renames the short file over the target.
class DescriptorSink final : public QIODevice {
 public:
  explicit DescriptorSink(int descriptor) : descriptor_(descriptor) {
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  }

  // Writes out what is buffered and, unless told otherwise, syncs; the reason of the first
  // failure, as the system words it ("No space left on device"), or nothing.
  std::optional<QString> finish(Durability durability = Durability::synced) {
    drain();
    // Some file systems report a full disk only here; those that cannot sync say EINVAL.
    if (!failure_ && durability == Durability::synced && ::fsync(descriptor_) != 0 &&
        errno != EINVAL) {
      fail(errno);
    }
    return failure_;
  }

 protected:
  qint64 readData(char* /*data*/, qint64 /*length*/) override { return -1; }

  qint64 writeData(const char* data, qint64 length) override {
    if (length >= kSinkBufferBytes) {
      drain();
      writeOut(data, length);
    } else {
      buffer_.append(data, static_cast<qsizetype>(length));
      if (buffer_.size() >= kSinkBufferBytes) drain();
    }
    return failure_ ? -1 : length;
  }

 private:
  static constexpr qint64 kSinkBufferBytes = qint64{64} << 10;

  void drain() {
    writeOut(buffer_.constData(), buffer_.size());
    buffer_.clear();
  }

  void writeOut(const char* data, qint64 length) {
    while (!failure_ && length > 0) {
      const ssize_t written = ::write(descriptor_, data, static_cast<std::size_t>(length));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        fail(written < 0 ? errno : EIO);
        return;
      }
      data += written;
      length -= written;
    }
  }

  void fail(int error) {
    failure_ = qt_error_string(error);
    setErrorString(*failure_);
  }

  int descriptor_;
  QByteArray buffer_;
  std::optional<QString> failure_;
};

bool fileHoldsBytes(const QString& path, const QByteArray& bytes) {
  try {
    return readFile(path, bytes.size()) == bytes;
  } catch (const FileError&) {
    return false;
  }
}

// Whether the user keeps `file` from being written: its owner may not write it. For anyone
// but root the system's own answer counts (groups, access lists, a read-only mount); root may
// write anything, so for root the owner's write bit tells a file made read-only on purpose.
bool deniesWriting(const QByteArray& file, const struct stat& info) {
  if (::geteuid() == 0) return (info.st_mode & S_IWUSR) == 0;
  return ::faccessat(AT_FDCWD, file.constData(), W_OK, AT_EACCESS) != 0;
}

// A file written under a temporary name beside its target, removed again unless it was
// placed. Created as an ordinary new file would be (the umask applies), or, when it is to
// replace a file, with that file's permissions and, where the process may give it, its group,
// so that a save neither opens a private file to others nor makes a shared one private. A
// file the user keeps from being written is refused rather than replaced.
class StagedFile {
 public:
  // `path` as the user named it; through a link the file it leads to is replaced.
  explicit StagedFile(QString path) : path_(std::move(path)), target_(linkedFile(path_)) {}
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile() {
    if (staged_.isEmpty()) return;
    // Only while the name still holds the file written here: a placing that failed half way may
    // have left another program's file under it.
    const QByteArray name = QFile::encodeName(staged_);
    struct stat info {};
    if (::lstat(name.constData(), &info) == 0 && info.st_dev == written_.st_dev &&
        info.st_ino == written_.st_ino) {
      ::unlink(name.constData());
    }
  }

  void write(const std::function<void(QIODevice& file)>& writeContent,
             Durability durability = Durability::synced) {
    const QByteArray target = QFile::encodeName(target_);
    struct stat existing {};
    const bool replaces = ::stat(target.constData(), &existing) == 0 && isRegular(existing);
    if (replaces && deniesWriting(target, existing)) {
      throw FileError(describe(path_, "save", QStringLiteral("the file is read-only")));
    }
    // Readable by the owner alone until it has the replaced file's permissions.
    const mode_t createMode = replaces ? 0600 : 0666;
    // A short name of its own, tagged with a hash of the target's name rather than the name
    // itself: a target whose name takes all a file system allows leaves no room to add to it.
    int descriptor = -1;
    for (int attempt = 0; descriptor < 0; ++attempt) {
      const QString name = stagedFileName(target_);
      descriptor = ::open(QFile::encodeName(name).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode);
      if (descriptor >= 0) staged_ = name;
      if (descriptor < 0 && (errno != EEXIST || attempt >= 100))
        throw FileError(describe(path_, "save", qt_error_string(errno)));
    }
    // Which file the temporary name holds, for the removal when the write does not end in place.
    ::fstat(descriptor, &written_);
    if (replaces) {
      // The group first: a change of group clears the set-group-ID bit the mode then restores.
      // Either may be refused (a group the user is not in, a file system without them); the
      // file is written all the same.
      (void)::fchown(descriptor, static_cast<uid_t>(-1), existing.st_gid);
      (void)::fchmod(descriptor, existing.st_mode & 07777);
    }
    DescriptorSink sink(descriptor);
    try {
      writeContent(sink);
    } catch (...) {
      ::close(descriptor);
      throw;
    }
    const auto failure = sink.finish(durability);
    // The stamp of the file as written, from the file itself: the rename leaves it as it is.
    const bool stamped = ::fstat(descriptor, &written_) == 0;
    const bool closed = ::close(descriptor) == 0;
    if (failure) throw FileError(describe(path_, "save", *failure));
    if (!closed || !stamped) throw FileError(describe(path_, "save", qt_error_string(errno)));
  }

  // The written file's temporary name until it is placed.
  const QString& staged() const { return staged_; }

  // Renames the written file over the target, or has `place` put it there.
  FileStamp place(const PlaceFile& placer = {}) {
    if (placer) {
      placer(staged_, target_);
    } else if (::rename(QFile::encodeName(staged_).constData(),
                        QFile::encodeName(target_).constData()) != 0) {
      throw FileError(describe(path_, "save", qt_error_string(errno)));
    }
    staged_.clear();
    return FileStamp::of(written_);
  }

  // Gives the written file the target's name only while no file has it, never following a link
  // there; false, and the written file removed, when one has it.
  bool placeIfFree() {
    if (!renameWithoutReplacing(staged_, target_)) return false;
    staged_.clear();
    return true;
  }

  // A write of the target that an earlier run left under a temporary name, cut off with that
  // run (the process killed during a save): it can never be placed, and this write supersedes
  // it. One last written by this run may still be under way, and stays.
  void removeLeftByEarlierRuns() const { removeStagedFilesOfEarlierRuns(stagedFilesOf(target_)); }

 private:
  QString path_;
  QString target_;
  QString staged_;
  struct stat written_ {};
};

// Writes `bytes` under a temporary name beside `path` and gives it that name only if no file
// has it by then; false when one does. The copy is whole once it has its name, but it is not
// forced to the disk: these files are copies of what a library or document holds, made again
// from it, and a sync for each made loading a large library, or opening a layout of photos,
// wait on the disk once for every image.
bool placeNewFile(const QString& path, const QByteArray& bytes) {
  StagedFile staged(path);
  staged.write([&bytes](QIODevice& file) { file.write(bytes); }, Durability::unsynced);
  return staged.placeIfFree();
}

void makeFolderOf(const QString& path) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    throw FileError(describe(path, "save", QStringLiteral("the folder cannot be created")));
  }
}

}  // namespace

QString linkedFile(const QString& path) {
  QFileInfo info(path);
  for (int hops = 0; hops < kMaxLinkHops && info.isSymLink(); ++hops) {
    info.setFile(info.symLinkTarget());
  }
  return info.isSymLink() ? path : info.absoluteFilePath();
}

bool renameWithoutReplacing(const QString& from, const QString& to) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  const auto failed = [&from] { return FileError(describe(from, "move", qt_error_string(errno))); };
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
      0) {
    return true;
  }
  if (errno == EEXIST) return false;
  if (!refusesTheCall(errno)) throw failed();
  if (::link(source.constData(), target.constData()) == 0) {
    if (::unlink(source.constData()) != 0) {
      const FileError error = failed();
      ::unlink(target.constData());
      throw error;
    }
    return true;
  }
  if (errno == EEXIST) return false;
  if (!refusesTheCall(errno)) throw failed();
  // Neither: a file system that has no such steps (FAT or exFAT through FUSE, a phone, some
  // shares). A look and a plain rename, the best it allows, rather than no rename at all.
  struct stat existing {};
  if (::lstat(target.constData(), &existing) == 0) return false;
  if (errno != ENOENT) throw failed();
  if (::rename(source.constData(), target.constData()) != 0) throw failed();
  return true;
}

Exchange exchangeFiles(const QString& from, const QString& to) {
  if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                  QFile::encodeName(to).constData(), RENAME_EXCHANGE) == 0) {
    return Exchange::done;
  }
  const int error = errno;
  if (error == ENOENT && QFileInfo::exists(from)) return Exchange::nothingAtTo;
  if (refusesTheCall(error)) return Exchange::unsupported;
  throw FileError(describe(to, "save", qt_error_string(error)));
}

bool mayBeRewritten(const QString& path) {
  const QString target = linkedFile(path);
  const QByteArray file = QFile::encodeName(target);
  struct stat info {};
  if (::stat(file.constData(), &info) == 0 && isRegular(info) && deniesWriting(file, info)) {
    return false;
  }
  const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
  return ::faccessat(AT_FDCWD, folder.constData(), W_OK, AT_EACCESS) == 0;
}

void renameReplacing(const QString& from, const QString& to) {
  if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
    throw FileError(describe(to, "save", qt_error_string(errno)));
  }
}

FileChanged FileChanged::whileRead(const QString& path) {
  return FileChanged(describe(path, "read", QStringLiteral("it changed while it was read")));
}

void writeFileSetAtomically(const std::vector<FileContent>& files) {
  std::vector<std::unique_ptr<StagedFile>> staged;
  for (const FileContent& file : files) {
    staged.push_back(std::make_unique<StagedFile>(file.path));
    staged.back()->write([&file](QIODevice& device) { device.write(file.bytes); });
  }
  // Renames within a folder need no room on the disk: once all is written, they hold.
  for (const auto& file : staged) file->place();
}

QString stagedFileName(const QString& path) {
  const QFileInfo target(linkedFile(path));
  return target.absolutePath() + QLatin1Char('/') + kStagedPrefix + nameTag(target.fileName()) +
         QLatin1Char('-') + QString::number(QRandomGenerator::global()->generate(), 36) +
         kStagedSuffix;
}

QStringList stagedFilesOf(const QString& path) {
  const QFileInfo target(linkedFile(path));
  return stagedFilesMatching(target.absolutePath(), nameTag(target.fileName()) + QLatin1Char('-'));
}

QStringList stagedFilesIn(const QString& folder) {
  return stagedFilesMatching(folder, {});
}

void removeStagedFilesOfEarlierRuns(const QStringList& staged) {
  for (const QString& left : staged) {
    const QByteArray file = QFile::encodeName(left);
    struct stat info {};
    if (::lstat(file.constData(), &info) == 0 && isRegular(info) &&
        before(info.st_mtim, kProcessBegan)) {
      ::unlink(file.constData());
    }
  }
}

FileStamp writeFileAtomically(const QString& path, const QByteArray& bytes,
                              const PlaceFile& place) {
  makeFolderOf(path);
  StagedFile file(path);
  file.write([&bytes](QIODevice& device) { device.write(bytes); });
  return file.place(place);
}

void writeCopyAtomically(const QString& path, const QByteArray& bytes) {
  makeFolderOf(path);
  StagedFile file(path);
  file.write([&bytes](QIODevice& device) { device.write(bytes); }, Durability::unsynced);
  file.place();
}

void syncFolder(const QString& folder) {
  const int descriptor =
      ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) throw FileError(describe(folder, "save", qt_error_string(errno)));
  // One sync of the file system the folder is on: the files written into it without one each
  // reach the disk together, with their names.
  const bool synced = ::syncfs(descriptor) == 0;
  const int error = errno;
  ::close(descriptor);
  if (!synced) throw FileError(describe(folder, "save", qt_error_string(error)));
}

FileStamp writeFileAtomically(const QString& path,
                              const std::function<void(QIODevice& file)>& writeContent,
                              const PlaceFile& place, Durability durability,
                              const CheckFile& check) {
  makeFolderOf(path);
  StagedFile file(path);
  file.write(writeContent, durability);
  if (check) check(file.staged());
  const FileStamp written = file.place(place);
  // Only here: a file written in pieces is the large one a kill cuts off while it is written,
  // and the look through its folder would cost each of the thousands of small files a library
  // writes one by one.
  file.removeLeftByEarlierRuns();
  return written;
}

std::unique_ptr<QFile> openRegularFile(const QString& path, qint64 maxBytes) {
  const QByteArray native = QFile::encodeName(path);
  // Opening a device can do things of its own, so what is not a regular file is refused
  // before it is opened at all.
  struct stat before {};
  if (::stat(native.constData(), &before) == 0 && !isRegular(before)) throw notRegularFile(path);
  // Non-blocking, so a FIFO swapped in since that look cannot hold the open; the opened
  // descriptor's own type is what finally counts.
  const int descriptor = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) throw FileError(describe(path, "open", qt_error_string(errno)));
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !isRegular(info)) {
    ::close(descriptor);
    throw notRegularFile(path);
  }
  if (info.st_size > maxBytes) {
    ::close(descriptor);
    throw tooLarge(path);
  }
  auto file = std::make_unique<QFile>(path);
  if (!file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(descriptor);
    throw FileError(describe(path, "open", file->errorString()));
  }
  return file;
}

// Into one buffer of the size the file reports, so that a document of hundreds of megabytes
// is neither grown nor copied on its way in. Past that size only when the size was wrong
// (files of /proc report none) or the file grew meanwhile: then in pieces rather than by one
// read of the cap, which would reserve all of it at once.
QByteArray readAtMost(QFile& file, const QString& path, qint64 maxBytes) {
  const auto readInto = [&file, &path](char* data, qint64 length) {
    const qint64 read = file.read(data, length);
    if (read < 0) throw FileError(describe(path, "read", file.errorString()));
    return read;
  };
  const qint64 reported = std::clamp<qint64>(file.size() - file.pos(), 0, maxBytes);
  QByteArray bytes(static_cast<qsizetype>(reported), Qt::Uninitialized);
  qint64 filled = 0;
  while (filled < reported) {
    const qint64 read = readInto(bytes.data() + filled, reported - filled);
    if (read == 0) {
      // Cut short meanwhile: what it still holds is all there is.
      bytes.truncate(static_cast<qsizetype>(filled));
      return bytes;
    }
    filled += read;
  }
  for (;;) {
    std::array<char, kReadPieceBytes> piece;
    const qint64 read = readInto(piece.data(), static_cast<qint64>(piece.size()));
    if (read == 0) return bytes;
    if (bytes.size() + read > maxBytes) throw tooLarge(path);
    bytes.append(piece.data(), static_cast<qsizetype>(read));
  }
}

std::optional<QByteArray> readAt(QFile& file, qint64 offset, qint64 length) {
  if (offset < 0 || length < 0 || length > std::numeric_limits<qsizetype>::max()) return {};
  QByteArray bytes(static_cast<qsizetype>(length), Qt::Uninitialized);
  qint64 done = 0;
  while (done < length) {
    const ssize_t read =
        ::pread(file.handle(), bytes.data() + done, static_cast<std::size_t>(length - done),
                static_cast<off_t>(offset + done));
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) return {};
    done += read;
  }
  return bytes;
}

QByteArray readFile(const QString& path, qint64 maxBytes) {
  const auto file = openRegularFile(path, maxBytes);
  return readAtMost(*file, path, maxBytes);
}

QString writeFileOnce(const QString& folder, const QString& stem, const QString& extension,
                      const QByteArray& bytes) {
  const QDir dir(folder);
  if (!dir.mkpath(QStringLiteral("."))) {
    throw FileError(describe(folder, "save", QStringLiteral("the folder cannot be created")));
  }
  for (int attempt = 0;; ++attempt) {
    const QString name = attempt == 0 ? stem : stem + QStringLiteral("-%1").arg(attempt);
    const QString path = dir.filePath(name + QLatin1Char('.') + extension);
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink() && placeNewFile(path, bytes)) {
      return path;
    }
    if (fileHoldsBytes(path, bytes)) return path;
  }
}

}  // namespace glimra
