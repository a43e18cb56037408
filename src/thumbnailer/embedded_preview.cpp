#include "thumbnailer/embedded_preview.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>
#include <vector>

#include "thumbnailer/embedded_preview_scanner.h"

namespace glimra {
namespace {

constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// Closes the descriptor when the read ends, however it ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

EmbeddedPreview failure(std::string why) {
  return {QByteArray(), std::move(why)};
}

}  // namespace

EmbeddedPreview readEmbeddedPreview(const QString& path) {
  // Non-blocking, so a FIFO handed over by mistake is refused instead of waited on.
  const Descriptor file(
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return failure(std::strerror(errno));
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return failure(std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return failure("not a regular file");
  if (info.st_size > kMaxSavedFileBytes) return failure("the file is larger than 512 MiB");
  ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  EmbeddedPreviewScanner scanner(kMaxPreviewBytes);
  std::vector<char> piece(kPieceBytes);
  // The size is checked again as the file is read, in case it grows meanwhile.
  qint64 total = 0;
  while (true) {
    const ssize_t got = ::read(file.get(), piece.data(), piece.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failure(std::strerror(errno));
    if (got == 0) break;
    total += got;
    if (total > kMaxSavedFileBytes) return failure("the file is larger than 512 MiB");
    if (!scanner.feed(std::string_view(piece.data(), static_cast<std::size_t>(got))))
      return failure(scanner.error());
  }
  if (!scanner.finish()) return failure(scanner.error());
  return {scanner.preview(), {}};
}

}  // namespace glimra
