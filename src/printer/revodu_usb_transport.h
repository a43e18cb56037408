#pragma once

#include <memory>
#include <string>

#include "platform/cancel_token.h"
#include "platform/clock.h"
#include "platform/worker_pool.h"
#include "printer/print_transport.h"
#include "printer/usb_pipes.h"

namespace glimra {

// The printer link over USB. Command exchanges run one at a time on the link's own worker,
// uploads on a second one, so nothing ever blocks the main thread; close() aborts what is in
// flight and fails everything after it.
class RevOduUSBTransport final : public PrintTransport {
 public:
  struct Options {
    std::chrono::milliseconds transferTimeout{10000};
    std::chrono::milliseconds chunkPause{120};  // the printer needs it between data packets
  };

  // Opens the printer with this serial number. Throws PrintTransportError.
  static std::shared_ptr<RevOduUSBTransport> open(const std::string& serial,
                                                  Clock& clock = Clock::system());

  RevOduUSBTransport(std::unique_ptr<UsbPipes> pipes, Clock& clock, Options options);
  RevOduUSBTransport(std::unique_ptr<UsbPipes> pipes, Clock& clock)
      : RevOduUSBTransport(std::move(pipes), clock, Options{}) {}
  ~RevOduUSBTransport() override;

  bool isBLE() const override { return false; }
  QCoro::Task<json::Value> sendCommand(std::string method, json::Value params,
                                       std::optional<json::Value> extra) override;
  using PrintTransport::sendCommand;
  QCoro::Task<void> uploadData(QByteArray data, std::uint32_t jobID,
                               UploadProgress progress) override;
  void close() override;

 private:
  std::shared_ptr<UsbPipes> pipes_;
  Clock& clock_;
  Options options_;
  CancelToken closed_;
  WorkerPool jsonQueue_{"com.glimra.revodu.usb.json"};
  WorkerPool dataQueue_{"com.glimra.revodu.usb.data"};
};

}  // namespace glimra
