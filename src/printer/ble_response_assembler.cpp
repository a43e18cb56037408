/*
 * Turns notification values into at most one reply body per call. Bytes gather in buffer_,
 * complete frames are cut off its front, and each frame is either a whole reply or a part that
 * takePart joins with others of the same serial. A body is delivered from a frame only when the id
 * read from it equals pendingID_, so beginCommand has to run before the reply comes in. When no
 * further frame parses, receive may still repair a cut-short single-part frame.
 */
#include "printer/ble_response_assembler.h"

#include "platform/line_logger.h"
#include "printer/ble_frame.h"

namespace glimra {
namespace {

const std::string kTag = "[Glimra BLE] ";

std::string idText(std::optional<std::int64_t> id) {
  return id ? std::to_string(*id) : "nil";
}

}  // namespace

void BLEResponseAssembler::beginCommand(std::int64_t id) {
  buffer_.clear();
  multipart_.clear();
  pendingID_ = id;
}

// Leaves buffer_ as it is, so a frame still arriving can be completed and consumed by receive;
// beginCommand is what empties it.
void BLEResponseAssembler::abandon() {
  multipart_.clear();
  pendingID_.reset();
}

// With the pending id gone, a second copy of the same reply is consumed by receive and dropped.
QByteArray BLEResponseAssembler::deliver(QByteArray body) {
  pendingID_.reset();
  multipart_.clear();
  return body;
}

std::optional<QByteArray> BLEResponseAssembler::receive(const QByteArray& value,
                                                        const std::string& uuid,
                                                        bool someoneWaits) {
  // With nothing buffered, a value that does not start with 0x7E cannot begin a frame and is only
  // logged. Once bytes are buffered every value is appended, since a continuation may start with
  // any byte.
  if (buffer_.isEmpty() && (value.isEmpty() || value[0] != char{0x7E})) {
    logLine(kTag + "side notify uuid=" + uuid + " bytes=" + std::to_string(value.size()) +
            " hex=" + hexDump(value, " ", 32));
    return std::nullopt;
  }
  buffer_.append(value);
  logLine(kTag + "notify uuid=" + uuid + " bytes=" + std::to_string(value.size()) +
          " buffer=" + std::to_string(buffer_.size()));
  if (buffer_.size() >= 20) logLine(kTag + "buffer prefix " + hexDump(buffer_, " ", 32));

  while (const auto frame = parseBLEFrame(buffer_)) {
    // An end index outside the buffer gives no usable cut position, so all collected bytes and
    // parts go. pendingID_ stays set, and a later reply can still match.
    if (frame->frameEnd < 0 || frame->frameEnd >= buffer_.size()) {
      logLine(kTag + "invalid parsed frame end buffer=" + std::to_string(buffer_.size()) +
              " frameEnd=" + std::to_string(frame->frameEnd));
      buffer_.clear();
      multipart_.clear();
      return std::nullopt;
    }
    // frameEnd is the index of the frame's last byte: 19 means 20 bytes are removed. Removing them
    // before the checks below guarantees that each pass shortens the buffer.
    buffer_.remove(0, frame->frameEnd + 1);
    if (!pendingID_) continue;
    if (frame->partTotal < 2) {
      const auto id = bleResponseID(frame->body);
      // A body without an id never matches, because pendingID_ is known to be set here.
      if (id == pendingID_) return deliver(frame->body);
      logLine(kTag + "ignored frame expected=" + idText(pendingID_) + " parsed=" + idText(id) +
              " bodyBytes=" + std::to_string(frame->body.size()) +
              " prefix=" + hexDump(frame->body, "", 48));
      continue;
    }
    if (auto joined = takePart(frame->serial, frame->partTotal, frame->partIndex, frame->body)) {
      return deliver(std::move(*joined));
    }
  }

  if (buffer_.size() > kMaxBufferBytes) {
    logLine(kTag + "dropped unframed bytes=" + std::to_string(buffer_.size()));
    buffer_.clear();
    return std::nullopt;
  }
  if (!pendingID_ || !hasIncompleteSinglePartFrame(buffer_)) return std::nullopt;
  const std::int64_t id = *pendingID_;
  const auto repaired = repairPartialResponse(buffer_, id);
  if (!repaired) {
    logLine(kTag +
            "ignored unrecoverable partial response while waiting for id=" + std::to_string(id));
    buffer_.clear();
    return std::nullopt;
  }
  // With nobody waiting the bytes stay buffered, so the rest of the frame can still arrive.
  if (!someoneWaits) return std::nullopt;
  logLine(kTag + "repaired partial response id=" + std::to_string(id) +
          " bytes=" + std::to_string(repaired->size()));
  buffer_.clear();
  return deliver(*repaired);
}

std::optional<QByteArray> BLEResponseAssembler::takePart(std::uint32_t serial, std::uint16_t total,
                                                         std::uint16_t index,
                                                         const QByteArray& body) {
  // Parts with serial 0 are grouped under the pending command's id. This reads pendingID_
  // unchecked, so the caller must have made sure it is set.
  const std::uint32_t key = serial != 0 ? serial : static_cast<std::uint32_t>(*pendingID_);
  Multipart& collection = multipart_.try_emplace(key, Multipart{total, {}}).first->second;
  // The total comes from the first part seen for this key. An index outside it is ignored and a
  // repeated index overwrites, so parts 1, 2, 2 of 3 count as two fragments.
  if (index >= 1 && index <= collection.total) collection.fragments[index] = body;
  logLine(kTag + "multipart serial=" + std::to_string(key) + " package=" + std::to_string(index) +
          "/" + std::to_string(total) +
          " fragments=" + std::to_string(collection.fragments.size()));
  if (static_cast<int>(collection.fragments.size()) != collection.total) return std::nullopt;

  // The map holds only indexes 1...total, so a full count means every part is there.
  QByteArray joined;
  // The map iterates by index, so parts that arrive as 2, 1, 3 are joined as 1, 2, 3.
  for (const auto& [part, bytes] : collection.fragments) joined.append(bytes);
  multipart_.erase(key);
  const auto id = bleResponseID(joined);
  if (id == pendingID_) return joined;
  logLine(kTag + "ignored multipart response expected=" + idText(pendingID_) +
          " parsed=" + idText(id) + " bodyBytes=" + std::to_string(joined.size()) +
          " prefix=" + hexDump(joined, "", 48));
  return std::nullopt;
}

}  // namespace glimra
