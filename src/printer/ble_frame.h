#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>

namespace glimra {

// The binary frame every message travels in over Bluetooth LE: 0x7E, a fixed header with
// type bytes, serial, part total and index and a length word, the payload, a one-byte sum
// and 0x7E; little-endian, no byte stuffing. Receivers find a frame by its start marker and
// length word, and are lenient with replies whose length or end marker is off.

struct BLEFrameType {
  std::uint8_t b1, b2, b3;
  static constexpr BLEFrameType command() { return {0x01, 0x06, 0x03}; }
  static constexpr BLEFrameType data() { return {0x02, 0x06, 0x02}; }
};

inline constexpr int kBLEFrameOverhead = 22;
inline constexpr int kBLEFrameHeader = 20;

QByteArray makeBLEFrame(const QByteArray& payload, BLEFrameType type, std::uint32_t serial,
                        std::uint16_t partTotal, std::uint16_t partIndex, bool isData);

struct ParsedBLEFrame {
  QByteArray body;
  std::uint32_t serial = 0;
  std::uint16_t partTotal = 0;
  std::uint16_t partIndex = 0;
  qsizetype frameEnd = 0;  // position of the frame's last byte in the buffer
};

// The first frame in the buffer, or nothing while it is incomplete. Never changes the buffer.
std::optional<ParsedBLEFrame> parseBLEFrame(const QByteArray& buffer);

// The "id" of a JSON object body, truncated to an integer; nothing beyond the integers.
std::optional<std::int64_t> bleResponseID(const QByteArray& body);

// A single-part frame whose header has arrived but not all of its payload.
bool hasIncompleteSinglePartFrame(const QByteArray& buffer);

// What a reply timeout logs about the bytes it was left with.
std::optional<std::string> partialFrameDescription(const QByteArray& buffer);

// Closes a reply that arrived cut short into usable JSON for the command `expectedID`:
// the longest prefix, within one frame's payload, that can be closed into an object with a
// useful "result" or "error". A reply that kept an id of its own keeps it, so it is never
// taken for another command's: once a prefix shows another id, there is no repair.
std::optional<QByteArray> repairPartialResponse(const QByteArray& buffer, std::int64_t expectedID);

// Bytes as two upper-case hex digits each, joined by `separator`.
std::string hexDump(const QByteArray& bytes, std::string_view separator, qsizetype maxBytes);

}  // namespace glimra
