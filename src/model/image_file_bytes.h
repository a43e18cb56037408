#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Image files are read into memory with plain reads and decoded from there (ImageBytesReader),
// never handed to a decoder by their path.
//
// Qt looks a reader's format up under one lock for the whole process, and holds it while the
// format plugins probe the first bytes of the reader's file. A reader handed a file whose read
// stalls (a share that stops answering after the open) held that lock until the share answered,
// and with it every other image reader in the process: the other imports, the tracer, the
// window's drag preview. A read here holds only the thread that reads.
namespace glimra::ImageFileBytes {

// Enough of a file's beginning to tell its format and the size its header states, for the
// formats that say it early (PNG, JPEG, WebP, BMP, GIF, most TIFF and HEIF files).
inline constexpr qint64 kHeadBytes = qint64{256} * 1024;

// Every byte of the regular file at `path` (a FIFO or a device is refused before it is read);
// nothing when it cannot be read.
std::optional<QByteArray> read(const QString& path);

// The first bytes of a file, and whether they are all of it.
struct Head {
  QByteArray bytes;
  bool whole = false;
};
// The first `length` bytes of the regular file at `path`, or all of it when it is no longer.
std::optional<Head> readHead(const QString& path, qint64 length = kHeadBytes);

// The whole file when it starts as a JPEG does (its start-of-image marker, which the JPEG
// reader looks for too); nothing for any other file, of which only two bytes are read.
std::optional<QByteArray> readJPEG(const QString& path);

}  // namespace glimra::ImageFileBytes
