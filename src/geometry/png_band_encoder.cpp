#include "geometry/png_band_encoder.h"

#include <zlib.h>

#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <opencv2/core/utility.hpp>
#include <vector>

namespace glimra {
namespace {

// Rows deflated together: enough for the compressor to find repeats, few enough that every
// core gets bands.
constexpr int kRowsPerBand = 128;
constexpr int kBytesPerPixel = 4;
// zlib's fastest level: a cut-out is mostly long runs, which it finds as well as the others.
constexpr int kLevel = Z_BEST_SPEED;
constexpr std::uint8_t kFilterUp = 2;

void appendBigEndian(QByteArray& out, std::uint32_t value) {
  char bytes[4];
  qToBigEndian(value, bytes);
  out.append(bytes, 4);
}

void appendChunk(QByteArray& out, const char* type, const QByteArray& data) {
  appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const qsizetype start = out.size();
  out.append(type, 4);
  out.append(data);
  const auto crc =
      crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(out.constData() + start),
            static_cast<uInt>(out.size() - start));
  appendBigEndian(out, static_cast<std::uint32_t>(crc));
}

// Each row filtered against the one above it (the first as it is), which suits photos and
// turns the cleared background into zeros.
std::vector<std::uint8_t> filteredRows(const QImage& image, int first, int last) {
  const auto rowBytes = static_cast<std::size_t>(image.width()) * kBytesPerPixel;
  std::vector<std::uint8_t> rows((rowBytes + 1) * static_cast<std::size_t>(last - first));
  std::uint8_t* out = rows.data();
  for (int y = first; y < last; ++y) {
    const uchar* row = image.constScanLine(y);
    if (y == 0) {
      *out++ = 0;
      out = std::copy(row, row + rowBytes, out);
      continue;
    }
    const uchar* above = image.constScanLine(y - 1);
    *out++ = kFilterUp;
    for (std::size_t i = 0; i < rowBytes; ++i)
      *out++ = static_cast<std::uint8_t>(row[i] - above[i]);
  }
  return rows;
}

struct Band {
  std::vector<std::uint8_t> deflated;
  uLong adler = 0;
  uLong length = 0;
  bool ok = false;
};

// The band's rows as raw deflate blocks, ended on a byte boundary (or, for the last band, as
// the end of the stream) so that the bands' blocks can be laid one after another.
Band deflateBand(const QImage& image, int first, int last, bool isLast) {
  Band band;
  std::vector<std::uint8_t> rows = filteredRows(image, first, last);
  band.length = static_cast<uLong>(rows.size());
  band.adler = adler32(adler32(0, nullptr, 0), rows.data(), static_cast<uInt>(rows.size()));
  z_stream stream{};
  if (deflateInit2(&stream, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return band;
  band.deflated.resize(deflateBound(&stream, band.length) + 16);
  stream.next_in = rows.data();
  stream.avail_in = static_cast<uInt>(rows.size());
  stream.next_out = band.deflated.data();
  stream.avail_out = static_cast<uInt>(band.deflated.size());
  const int result = deflate(&stream, isLast ? Z_FINISH : Z_SYNC_FLUSH);
  band.ok = isLast ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0;
  band.deflated.resize(band.deflated.size() - stream.avail_out);
  deflateEnd(&stream);
  return band;
}

}  // namespace

QByteArray encodePNGInBands(const QImage& source) {
  if (source.isNull()) return {};
  const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
  const auto rowBytes = static_cast<std::uint64_t>(image.width()) * kBytesPerPixel + 1;
  // Each band's rows go to the compressor in one call, whose counts are 32 bits.
  if (rowBytes * kRowsPerBand > std::numeric_limits<uInt>::max()) return {};
  const int bandCount = (image.height() + kRowsPerBand - 1) / kRowsPerBand;
  std::vector<Band> bands(static_cast<std::size_t>(bandCount));
  cv::parallel_for_(cv::Range(0, bandCount), [&](const cv::Range& range) {
    for (int i = range.start; i < range.end; ++i) {
      bands[static_cast<std::size_t>(i)] =
          deflateBand(image, i * kRowsPerBand, std::min(image.height(), (i + 1) * kRowsPerBand),
                      i == bandCount - 1);
    }
  });

  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  QByteArray header;
  appendBigEndian(header, static_cast<std::uint32_t>(image.width()));
  appendBigEndian(header, static_cast<std::uint32_t>(image.height()));
  header.append("\x08\x06\x00\x00\x00",
                5);  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  appendChunk(png, "IHDR", header);

  // The stream's header for a fast compression with a 32 KiB window.
  QByteArray stream("\x78\x01", 2);
  uLong adler = adler32(0, nullptr, 0);
  for (const Band& band : bands) {
    if (!band.ok) return {};
    stream.append(reinterpret_cast<const char*>(band.deflated.data()),
                  static_cast<qsizetype>(band.deflated.size()));
    adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.length));
  }
  appendBigEndian(stream, static_cast<std::uint32_t>(adler));
  // Chunks of a few megabytes keep every length far inside the format's limit.
  constexpr qsizetype kChunkBytes = qsizetype{1} << 22;
  for (qsizetype start = 0; start < stream.size(); start += kChunkBytes)
    appendChunk(png, "IDAT", stream.mid(start, kChunkBytes));
  appendChunk(png, "IEND", {});
  return png;
}

}  // namespace glimra
