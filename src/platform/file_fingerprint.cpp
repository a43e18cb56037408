#include "platform/file_fingerprint.h"

#include <QFile>
#include <QFileInfo>
#include <limits>
#include <vector>

#include "platform/file_io.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace glimra {
namespace {

constexpr qint64 kPieceBytes = qint64{4} << 20;

}  // namespace

struct FileFingerprint::Digest::State {
  XXH3_state_t xxh{};
};

FileFingerprint::Digest::Digest() : state_(std::make_unique<State>()) {
  XXH3_64bits_reset(&state_->xxh);
}

FileFingerprint::Digest::~Digest() = default;

void FileFingerprint::Digest::add(const char* bytes, std::size_t size) {
  XXH3_64bits_update(&state_->xxh, bytes, size);
}

std::uint64_t FileFingerprint::Digest::value() const {
  return XXH3_64bits_digest(&state_->xxh);
}

std::optional<FileFingerprint> FileFingerprint::of(const QString& path,
                                                   const std::function<void()>& opened) {
  if (!QFileInfo::exists(path)) return std::nullopt;
  // As the readers open it: a FIFO put at the path would otherwise hold the thread that asks
  // (the one that writes the layouts) until some program writes to it.
  const std::unique_ptr<QFile> file = openRegularFile(path, std::numeric_limits<qint64>::max());
  const auto unreadable = [&] {
    return FileError("\u201C" + path.toStdString() +
                     "\u201D could not be read: " + file->errorString().toStdString());
  };
  const FileStamp stamp = FileStamp::of(*file);
  if (opened) opened();
  Digest digest;
  std::vector<char> piece(kPieceBytes);
  for (qint64 read = 0; (read = file->read(piece.data(), kPieceBytes)) != 0;) {
    if (read < 0) throw unreadable();
    digest.add(piece.data(), static_cast<std::size_t>(read));
  }
  return FileFingerprint{stamp, digest.value()};
}

}  // namespace glimra
