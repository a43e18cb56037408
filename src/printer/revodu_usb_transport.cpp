/*
 * Carries commands and file data to the printer through one set of USB pipes. The blocking
 * transfers run on two workers while the calling coroutine waits, so a status command can be
 * exchanged in the middle of an upload. Both workers and the transport share ownership of the
 * pipes.
 */
#include "printer/revodu_usb_transport.h"

#include "platform/line_logger.h"
#include "printer/command_envelope.h"
#include "printer/libusb_pipes.h"
#include "printer/print_transport_error.h"
#include "printer/usb_packets.h"

namespace glimra {
namespace {

// A stale reply (to an earlier, abandoned command) is skipped; this many reads at most.
constexpr int kMaxReplyReads = 4;

// Sends one command and reads until its own reply arrives. For command 7, a reply with id 6 is
// logged and skipped; one without an id is taken as the answer. The timeout applies to each
// transfer, not to the whole exchange.
json::Value exchange(UsbPipes& pipes, const QByteArray& packet, std::int64_t id,
                     UsbPipes::Timeout timeout) {
  pipes.writeJson(packet, timeout);
  for (int read = 0; read < kMaxReplyReads; ++read) {
    const QByteArray bytes = pipes.readJson(kUsbReadSize, timeout);
    if (bytes.isEmpty()) throw PrintTransportError::receiveFailed("Empty response");
    json::Value reply = parseUsbReply(bytes);
    const auto replyID = usbReplyID(reply);
    if (!replyID || *replyID == id) return reply;
    logLine("[Glimra USB] Ignored stale JSON response id=" + std::to_string(*replyID) +
            ", expected=" + std::to_string(id));
  }
  throw PrintTransportError::receiveFailed("No matching JSON response");
}

}  // namespace

std::shared_ptr<RevOduUSBTransport> RevOduUSBTransport::open(const std::string& serial,
                                                             Clock& clock) {
  return std::make_shared<RevOduUSBTransport>(LibusbPipes::open(serial), clock);
}

RevOduUSBTransport::RevOduUSBTransport(std::unique_ptr<UsbPipes> pipes, Clock& clock,
                                       Options options)
    : pipes_(std::move(pipes)), clock_(clock), options_(options) {}

RevOduUSBTransport::~RevOduUSBTransport() {
  pipes_->abortAll();
}

QCoro::Task<json::Value> RevOduUSBTransport::sendCommand(std::string method, json::Value params,
                                                         std::optional<json::Value> extra) {
  const int id = newCommandID();
  const QByteArray packet = usbCommandPacket(commandEnvelope(id, method, params, extra));
  // The job holds the shared pipes and copies of the rest, not the transport, so the pipes stay
  // alive for a transfer still running when the transport goes.
  co_return co_await jsonQueue_.run(
      [pipes = pipes_, packet, id, timeout = options_.transferTimeout] {
        return exchange(*pipes, packet, id, timeout);
      });
}

QCoro::Task<void> RevOduUSBTransport::uploadData(QByteArray data, std::uint32_t jobID,
                                                 UploadProgress progress) {
  // Each chunk waits for its ack before the next is sent. Empty data sends nothing and never
  // reports progress.
  const qsizetype size = data.size();
  for (qsizetype offset = 0; offset < size; offset += kUsbChunkSize) {
    const QByteArray packet = usbDataPacket(jobID, data.mid(offset, kUsbChunkSize));
    const QByteArray ack =
        co_await dataQueue_.run([pipes = pipes_, packet, timeout = options_.transferTimeout] {
          pipes->writeData(packet, timeout);
          QByteArray reply = pipes->readData(kUsbReadSize, timeout);
          if (reply.isEmpty())
            throw PrintTransportError::receiveFailed("No ack received for chunk");
          return reply;
        });
    checkUsbChunkAck(ack);
    // The last chunk may be short, so the sum is capped: two and a half chunks report 0.4, 0.8 and
    // 1.
    const qsizetype sent = std::min(size, offset + kUsbChunkSize);
    // Awaited, so a callback that throws, as on a cancelled job, ends the upload before another
    // chunk goes.
    co_await progress(static_cast<double>(sent) / static_cast<double>(size));
    if (sent < size && options_.chunkPause > std::chrono::milliseconds::zero()) {
      if (!co_await clock_.sleep(options_.chunkPause, closed_))
        throw UsbTransferError("USB transfer aborted");
    }
  }
}

void RevOduUSBTransport::close() {
  // The token ends a pause between chunks, when no data transfer is there to abort; abortAll deals
  // with the transfers themselves.
  closed_.cancel();
  pipes_->abortAll();
}

}  // namespace glimra
