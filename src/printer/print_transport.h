#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/json.h"

namespace glimra {

// One open link to one printer (USB or Bluetooth LE). The opener, the client that uses it
// and the queue that closes it share the same object. Every operation runs on the main
// thread; a link has at most one command in flight, apart from commands sent from inside an
// upload's progress callback.
class PrintTransport {
 public:
  // Awaited by the link after each chunk with the fraction of the file sent so far; when
  // it throws, the upload ends at once with that failure.
  using UploadProgress = std::function<QCoro::Task<void>(double fraction)>;

  virtual ~PrintTransport() = default;

  virtual bool isBLE() const = 0;

  // Sends the command envelope (see commandEnvelope) and gives the printer's whole reply
  // object. Fails with PrintTransportError.
  virtual QCoro::Task<json::Value> sendCommand(std::string method, json::Value params,
                                               std::optional<json::Value> extra) = 0;
  QCoro::Task<json::Value> sendCommand(std::string method, json::Value params);

  // Sends the file in chunks, each led by the job ID as four little-endian bytes.
  virtual QCoro::Task<void> uploadData(QByteArray data, std::uint32_t jobID,
                                       UploadProgress progress) = 0;

  // Ends the link; operations waiting on it fail. The holder does not use it afterwards.
  virtual void close() = 0;
};

}  // namespace glimra
