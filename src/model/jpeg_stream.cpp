/*
 * Walks a JPEG from marker to marker, skipping each segment by its stated length and each scan's
 * entropy-coded data by searching for the next real marker. Running out of bytes on the way means
 * cut off; meeting the end-of-image marker, or another byte where a marker is due, means not.
 */
#include "model/jpeg_stream.h"

#include <cstddef>
#include <cstring>
#include <optional>

namespace glimra {
namespace {

constexpr unsigned char kMarkerPrefix = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kTemporary = 0x01;
constexpr unsigned char kFirstRestart = 0xD0;
constexpr unsigned char kLastRestart = 0xD7;

bool standsAlone(unsigned char marker) {
  return marker == kTemporary || (marker >= kFirstRestart && marker <= kLastRestart);
}

// Where the entropy-coded data that starts at `at` ends: the prefix of the next marker, or
// none when the stream ends first. Stuffed zeros and restart markers belong to the data.
std::optional<std::size_t> endOfScanData(std::span<const unsigned char> bytes, std::size_t at) {
  const std::size_t size = bytes.size();
  while (at < size) {
    const void* found = std::memchr(bytes.data() + at, kMarkerPrefix, size - at);
    if (found == nullptr) return std::nullopt;
    at = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes.data());
    if (at + 1 >= size) return std::nullopt;
    const unsigned char next = bytes[at + 1];
    if (next == kMarkerPrefix) {
      ++at;  // a fill byte before a marker
    } else if (next == 0x00 || standsAlone(next)) {
      // Both bytes are skipped together: FF 00 stands for a data byte of FF, and a restart marker
      // sits between stretches of the same scan.
      at += 2;
    } else {
      // Left on the prefix, because the caller's loop expects 0xFF there.
      return at;
    }
  }
  return std::nullopt;
}

}  // namespace

bool isCutOffJPEG(std::span<const unsigned char> bytes) {
  const std::size_t size = bytes.size();
  if (size < 2 || bytes[0] != kMarkerPrefix || bytes[1] != kStartOfImage) return false;
  std::size_t at = 2;
  while (at < size) {
    if (bytes[at] != kMarkerPrefix) return false;
    while (at < size && bytes[at] == kMarkerPrefix) ++at;
    if (at >= size) return true;
    const unsigned char marker = bytes[at++];
    if (marker == kEndOfImage) return false;
    if (standsAlone(marker)) continue;
    if (at + 2 > size) return true;
    // Big-endian, and it counts its own two bytes: 0x00 0x10 gives 16, so 14 bytes of content
    // follow. Below 2 it cannot be valid.
    const std::size_t length = std::size_t{bytes[at]} << 8 | bytes[at + 1];
    if (length < 2) return false;
    at += length;
    if (at > size) return true;
    if (marker == kStartOfScan) {
      const auto end = endOfScanData(bytes, at);
      if (!end) return true;
      at = *end;
    }
  }
  return true;
}

}  // namespace glimra
