#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

#include "platform/json.h"

namespace glimra {

// What travels on the printer's USB pipes.

// The largest file chunk in one data packet: with its header line and job ID it makes
// exactly 4096 bytes.
inline constexpr int kUsbChunkSize = 4071;
inline constexpr int kUsbReadSize = 8192;

// "cmd json", LF, then the command as JSON with sorted keys and no white space.
QByteArray usbCommandPacket(const json::Value& command);

// "cmd data EXTLEN=" and the byte count after the header line, LF, the job ID (4 bytes,
// little-endian), the chunk.
QByteArray usbDataPacket(std::uint32_t jobID, const QByteArray& chunk);

// The reply object in what one read gave: everything from the first "{" on. Throws
// PrintTransportError when there is none or it does not parse as an object.
json::Value parseUsbReply(const QByteArray& bytes);

// The reply's "id": a number, or a text holding a decimal integer.
std::optional<std::int64_t> usbReplyID(const json::Value& reply);

// Throws PrintTransportError unless the acknowledgement of a chunk accepts it.
void checkUsbChunkAck(const QByteArray& ack);

}  // namespace glimra
