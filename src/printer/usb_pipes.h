#pragma once

#include <QByteArray>
#include <chrono>
#include <stdexcept>

namespace glimra {

// A USB transfer failed (time-out, stall, unplugged). The message is shown as the job's
// error, as the platform words it.
class UsbTransferError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The four bulk endpoints of an opened printer: a command channel and a data channel, each
// with a pipe out and a pipe in. Transfers block the calling worker thread until they
// finish, time out or are aborted; abortAll() may be called from any thread.
class UsbPipes {
 public:
  using Timeout = std::chrono::milliseconds;

  virtual ~UsbPipes() = default;

  virtual void writeJson(const QByteArray& bytes, Timeout timeout) = 0;
  virtual QByteArray readJson(int maxBytes, Timeout timeout) = 0;
  virtual void writeData(const QByteArray& bytes, Timeout timeout) = 0;
  virtual QByteArray readData(int maxBytes, Timeout timeout) = 0;

  // Ends every transfer in progress; they fail with UsbTransferError.
  virtual void abortAll() = 0;
};

}  // namespace glimra
