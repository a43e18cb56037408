#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <chrono>
#include <future>
#include <utility>

namespace glimra::testing {

// Runs `call` on a thread of its own and gives its result. Should the call still be running
// after `patience` (it opened the FIFO and waits for a writer or for data), this keeps being
// the FIFO's writer until the call ends, so the test fails instead of hanging; `rescued` then
// says so.
template <class Call>
auto callGuardingFifo(const QString& fifo, Call call, bool& rescued,
                      std::chrono::milliseconds patience = std::chrono::seconds(10)) {
  auto running = std::async(std::launch::async, std::move(call));
  rescued = running.wait_for(patience) == std::future_status::timeout;
  while (running.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout) {
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  return running.get();
}

}  // namespace glimra::testing
