/*
 * Runs the Bluetooth LE link against the fake backend on a virtual clock. open() connects a
 * transport and keeps it, and send() passes commands over it. Both go through run(), which
 * advances the clock until the task ends or the limit is used up. send() dereferences the kept
 * transport, so an open() that gave a value must come first.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "fake_ble_backend.h"
#include "printer/revodu_ble_transport.h"
#include "support/virtual_clock.h"
#include "support/virtual_time_runner.h"

namespace glimra::testing {

// Gives a task without a result the value true, so a normal end can be told by a value; an
// exception passes through unchanged.
inline QCoro::Task<bool> finished(QCoro::Task<void> task) {
  co_await std::move(task);
  co_return true;
}

// A fake printer on a virtual clock, and the link to it.
struct BLELink {
  static constexpr const char* kAddress = "AA:BB:CC:DD:EE:01";

  VirtualClock clock;
  FakeBLEBackend ble;
  std::shared_ptr<RevOduBLETransport> transport;

  BLELink() { ble.printer = echoingPrinter(ble); }

  // Runs a task until it ends, moving virtual time on in small steps while it waits.
  template <class T>
  Outcome<T> run(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::minutes(2)) {
    const auto outcome = start(std::move(task));
    for (auto waited = std::chrono::milliseconds::zero(); !outcome->finished && waited < limit;
         waited += std::chrono::milliseconds(10)) {
      clock.advance(std::chrono::milliseconds(10));
    }
    // At the limit the outcome is copied as it stands, with finished still false.
    return *outcome;
  }

  Outcome<std::shared_ptr<RevOduBLETransport>> open(
      std::optional<std::string> filter = std::string(kAddress)) {
    auto outcome = run(RevOduBLETransport::open(std::move(filter), ble, clock));
    if (outcome.value) transport = *outcome.value;
    return outcome;
  }

  Outcome<json::Value> send(const std::string& method, json::Value params = json::Value::object(),
                            std::optional<json::Value> extra = std::nullopt) {
    return run(transport->sendCommand(method, std::move(params), std::move(extra)));
  }
};

}  // namespace glimra::testing
