#include "platform/json_file.h"

#include <sys/mman.h>

#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <new>

#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/json_parser.h"

namespace glimra {
namespace {

json::Value parseNamed(const QString& path, std::string_view text,
                       const std::function<void(std::size_t)>& consumed = {}) {
  try {
    return json::parseFast(text, json::kMaxDepth, consumed);
  } catch (const json::DecodeError& error) {
    throw json::DecodeError({}, QFileInfo(path).fileName().toStdString() + " is " + error.reason());
  }
}

std::string_view viewOf(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Memory for a file's whole text, of its size, in pages of 2 MB where the system has them:
// a document of hundreds of megabytes read into ordinary pages spends most of its read
// taking them one 4 kB page at a time, which mapping the file never did. The text already
// parsed is given back as the parse goes on, so the text and the strings parsed from it are
// never both whole in memory.
class TextBuffer {
 public:
  explicit TextBuffer(std::size_t size) : length_(roundedUp(size)) {
    if (length_ == 0) return;
    void* pages =
        ::mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<char*>(pages);
    ::madvise(data_, length_, MADV_HUGEPAGE);
  }
  ~TextBuffer() {
    if (data_ != nullptr) ::munmap(data_, length_);
  }
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  char* data() const { return data_; }

  // The first `upTo` bytes are read no more: their whole pages go back to the system.
  void release(std::size_t upTo) {
    const std::size_t end = std::min(upTo / kHugePage * kHugePage, length_);
    if (end <= released_) return;
    ::madvise(data_ + released_, end - released_, MADV_DONTNEED);
    released_ = end;
  }

 private:
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static std::size_t roundedUp(std::size_t size) {
    return (size + kHugePage - 1) / kHugePage * kHugePage;
  }

  std::size_t length_;
  char* data_ = nullptr;
  std::size_t released_ = 0;
};

// Reads the `size` bytes `file` reports into `into`, adding each piece to `digest` when given
// while it is still in the cache; false when the file holds fewer or more.
bool readWhole(QFile& file, const QString& path, char* into, qint64 size,
               FileFingerprint::Digest* digest) {
  constexpr qint64 kPieceBytes = qint64{4} << 20;
  for (qint64 done = 0; done < size;) {
    const qint64 read = file.read(into + done, std::min(kPieceBytes, size - done));
    if (read < 0) {
      throw FileError(QStringLiteral("Could not read \u201C%1\u201D: %2")
                          .arg(QFileInfo(path).fileName(), file.errorString())
                          .toStdString());
    }
    if (read == 0) return false;
    if (digest != nullptr) digest->add(into + done, static_cast<std::size_t>(read));
    done += read;
  }
  char more = 0;
  return file.read(&more, 1) == 0;
}

json::Value readJson(const QString& path, qint64 maxBytes, FileFingerprint* asRead) {
  const auto file = openRegularFile(path, maxBytes);
  // Read into memory, never mapped: a file cut short while a mapping of it is parsed ends the
  // program with a bus error, and a document handed over by a sync tool may well be. The
  // text is read once, into memory of its size, and parsed where it lies.
  const FileStamp before = FileStamp::of(*file);
  std::optional<FileFingerprint::Digest> digest;
  if (asRead != nullptr) digest.emplace();
  // A file that reports no size yet holds some (as those of /proc do, or one being written) is
  // read in pieces up to the cap, so that no lie about its size gets past the cap, and is then
  // not the file its size says.
  if (before.size <= 0) {
    const QByteArray bytes = readAtMost(*file, path, maxBytes);
    if (!bytes.isEmpty() || FileStamp::of(*file) != before) throw FileChanged::whileRead(path);
    if (asRead != nullptr) *asRead = FileFingerprint{before, digest->value()};
    return parseNamed(path, viewOf(bytes));
  }
  TextBuffer text(static_cast<std::size_t>(before.size));
  // A file rewritten or cut short meanwhile holds neither the old text nor surely the new.
  if (!readWhole(*file, path, text.data(), before.size, digest ? &*digest : nullptr) ||
      FileStamp::of(*file) != before) {
    throw FileChanged::whileRead(path);
  }
  if (asRead != nullptr) *asRead = FileFingerprint{before, digest->value()};
  return parseNamed(path, {text.data(), static_cast<std::size_t>(before.size)},
                    [&text](std::size_t parsed) { text.release(parsed); });
}

}  // namespace

std::optional<FileFingerprint> writeJsonFile(const QString& path, json::Ordered value,
                                             const std::function<bool()>& givenUp,
                                             const PlaceFile& place, const json::Kept& kept,
                                             Durability durability) {
  FileFingerprint::Digest digest;
  const FileStamp written = writeFileAtomically(
      path,
      [&path, &value, &digest, &givenUp, &kept](QIODevice& file) {
        // The text writer hands on what it still holds as it ends, unwinding too, so a write
        // given up passes over the pieces after rather than throwing through the writer.
        bool stopped = false;
        json::writePretty(
            std::move(value),
            [&file, &digest, &givenUp, &stopped](std::string_view piece) {
              stopped = stopped || (givenUp && givenUp());
              if (stopped) return;
              file.write(piece.data(), static_cast<qint64>(piece.size()));
              digest.add(piece.data(), piece.size());
            },
            kept);
        if (stopped) throw FileError("The write of " + path.toStdString() + " was given up.");
      },
      place, durability);
  return FileFingerprint{written, digest.value()};
}

json::Value readJsonFile(const QString& path, qint64 maxBytes) {
  return readJson(path, maxBytes, nullptr);
}

json::Value readJsonFile(const QString& path, FileFingerprint& asRead, qint64 maxBytes) {
  return readJson(path, maxBytes, &asRead);
}

}  // namespace glimra
