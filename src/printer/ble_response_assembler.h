#pragma once

#include <QByteArray>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace glimra {

// Collects the printer's value notifications into the reply of the command being waited
// for: finds frames in the byte stream, joins multipart replies, drops replies meant for
// other commands, and repairs a reply that arrives cut short. Pure state; the transport
// owns the wait and the timeouts and runs this on the main thread.
class BLEResponseAssembler {
 public:
  // Unconsumed bytes beyond this are dropped: a real reply's frame is a small fraction of
  // it, and only bytes that never form a frame pile up.
  static constexpr qsizetype kMaxBufferBytes = 64 * 1024;

  // A command was sent: collect its reply from a clean state.
  void beginCommand(std::int64_t id);
  // The wait ended without a reply (timeout, close).
  void abandon();
  // The command's write failed: no reply is awaited, parts collected so far stay.
  void writeFailed() { pendingID_.reset(); }

  std::optional<std::int64_t> pendingID() const { return pendingID_; }
  const QByteArray& buffer() const { return buffer_; }
  void clearBuffer() { buffer_.clear(); }
  // How many multipart replies are being collected.
  std::size_t partialReplies() const { return multipart_.size(); }

  // Handles one notification of the characteristic `uuid`. Returns the reply body when it
  // completes the pending command's reply; `someoneWaits` tells whether a cut-short reply
  // is worth repairing now.
  std::optional<QByteArray> receive(const QByteArray& value, const std::string& uuid,
                                    bool someoneWaits);

 private:
  struct Multipart {
    int total = 0;
    std::map<int, QByteArray> fragments;
  };

  std::optional<QByteArray> takePart(std::uint32_t serial, std::uint16_t total, std::uint16_t index,
                                     const QByteArray& body);
  QByteArray deliver(QByteArray body);

  QByteArray buffer_;
  std::map<std::uint32_t, Multipart> multipart_;
  std::optional<std::int64_t> pendingID_;
};

}  // namespace glimra
