#include "platform/json_file.h"

#include <sys/mman.h>

#include <QFileInfo>
#include <algorithm>
#include <functional>

#include "platform/base64.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/json_parser.h"

namespace glimra {
namespace {

// Throws the parse's DecodeError named after the file.
template <class Parse>
json::Value parseNamed(const QString& path, const Parse& parse) {
  try {
    return parse();
  } catch (const json::DecodeError& error) {
    throw json::DecodeError({}, QFileInfo(path).fileName().toStdString() + " is " + error.reason());
  }
}

std::string_view viewOf(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Room for a file's whole text, of its size, in pages of 2 MB where the system has them:
// a document of hundreds of megabytes read into ordinary pages spends most of its read
// taking them one 4 kB page at a time, which mapping the file never did. Only addresses are
// taken at first: memory comes as the text is read into it, and the text already parsed is
// given back as the parse goes on, so a file of a gigabyte of images never has more than about
// one image's text in memory at a time besides what the parse made of it.
class TextBuffer {
 public:
  TextBuffer(std::size_t size, const QString& path) : length_(roundedUp(size)) {
    if (length_ == 0) return;
    void* pages = ::mmap(nullptr, length_, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pages == MAP_FAILED) {
      throw FileError(QStringLiteral("Could not open \u201C%1\u201D: the file is too large")
                          .arg(QFileInfo(path).fileName())
                          .toStdString());
    }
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

// What the parse reads next: the file's text piece by piece into `into`, each piece added to
// `digest` when given while it is still in the cache. A file that holds less than its size
// said was cut short while it was read.
class FilePieces {
 public:
  FilePieces(QFile& file, const QString& path, char* into, qint64 size,
             FileFingerprint::Digest* digest)
      : file_(file), path_(path), into_(into), size_(size), digest_(digest) {}

  std::size_t more() {
    constexpr qint64 kPieceBytes = qint64{4} << 20;
    if (filled_ == size_) return static_cast<std::size_t>(filled_);
    const qint64 read = file_.read(into_ + filled_, std::min(kPieceBytes, size_ - filled_));
    if (read < 0) {
      throw FileError(QStringLiteral("Could not read \u201C%1\u201D: %2")
                          .arg(QFileInfo(path_).fileName(), file_.errorString())
                          .toStdString());
    }
    if (read == 0) throw FileChanged::whileRead(path_);
    if (digest_ != nullptr) digest_->add(into_ + filled_, static_cast<std::size_t>(read));
    filled_ += read;
    return static_cast<std::size_t>(filled_);
  }

 private:
  QFile& file_;
  const QString& path_;
  char* into_;
  qint64 size_;
  FileFingerprint::Digest* digest_;
  qint64 filled_ = 0;
};

json::ParseOptions capped(json::ParseOptions options) {
  options.maxStringBytes = kMaxJsonStringBytes;
  options.maxStructureBytes = kMaxJsonStructureBytes;
  return options;
}

json::Value readJson(const QString& path, qint64 maxBytes, FileFingerprint* asRead,
                     json::ParseOptions options = {}) {
  options = capped(std::move(options));
  const auto file = openRegularFile(path, maxBytes);
  // Read into memory, never mapped: a file cut short while a mapping of it is parsed ends the
  // program with a bus error, and a document handed over by a sync tool may well be. The
  // text is read once, as the parse needs it, and parsed where it lies.
  const FileStamp before = FileStamp::of(*file);
  std::optional<FileFingerprint::Digest> digest;
  if (asRead != nullptr) digest.emplace();
  // A file that reports no size yet holds some (as those of /proc do, or one being written) is
  // read in pieces up to the cap, so that no lie about its size gets past the cap, and is then
  // not the file its size says.
  if (before.size <= 0) {
    const QByteArray bytes =
        readAtMost(*file, path, std::min(maxBytes, static_cast<qint64>(kMaxJsonStructureBytes)));
    if (!bytes.isEmpty() || FileStamp::of(*file) != before) throw FileChanged::whileRead(path);
    if (asRead != nullptr) *asRead = FileFingerprint{before, digest->value()};
    return parseNamed(path, [&] { return json::parseFast(viewOf(bytes), options); });
  }
  TextBuffer text(static_cast<std::size_t>(before.size), path);
  FilePieces pieces(*file, path, text.data(), before.size, digest ? &*digest : nullptr);
  const std::function<std::size_t()> more = [&pieces] { return pieces.more(); };
  options.consumed = [&text](std::size_t parsed) { text.release(parsed); };
  // A file rewritten or cut short meanwhile holds neither the old text nor surely the new:
  // that, rather than what the parse made of the mixture, is what is wrong with it.
  const auto unchanged = [&file, &before] {
    char extra = 0;
    return file->read(&extra, 1) == 0 && FileStamp::of(*file) == before;
  };
  json::Value value;
  try {
    value = parseNamed(path, [&] { return json::parseFast(text.data(), more, options); });
  } catch (const json::DecodeError&) {
    if (FileStamp::of(*file) != before) throw FileChanged::whileRead(path);
    throw;
  }
  if (!unchanged()) throw FileChanged::whileRead(path);
  if (asRead != nullptr) *asRead = FileFingerprint{before, digest->value()};
  return value;
}

}  // namespace

std::optional<FileFingerprint> writeJsonFile(const QString& path, json::Ordered value,
                                             const std::function<bool()>& givenUp,
                                             const PlaceFile& place, const json::Kept& kept,
                                             Durability durability, const CheckFile& check) {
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
      place, durability, check);
  return FileFingerprint{written, digest.value()};
}

json::Value readJsonFile(const QString& path, qint64 maxBytes) {
  return readJson(path, maxBytes, nullptr);
}

json::Value readJsonFile(const QString& path, FileFingerprint& asRead, qint64 maxBytes) {
  return readJson(path, maxBytes, &asRead);
}

json::Value readJsonFileImagesLeftOut(const QString& path) {
  json::ParseOptions options;
  options.longString = [](std::string_view text) {
    return isBase64(text) ? json::Value(std::string()) : json::Value(std::string(text));
  };
  return readJson(path, kNoFileCap, nullptr, std::move(options));
}

}  // namespace glimra
