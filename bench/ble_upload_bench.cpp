#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>
#include <QCoreApplication>

#include "printer/revodu_ble_transport.h"

namespace glimra {
namespace {

// A printer with no latency: requests are answered at once, write confirmations from the
// event loop as a real radio's would be, so what is measured is the link's own work per
// chunk (framing, waits, timers, event loop hops).
class InstantPort final : public BLEPeripheralPort {
 public:
  explicit InstantPort(Listener& listener) : listener_(listener) {}
  BLEAdapterState adapterState() const override { return BLEAdapterState::poweredOn; }
  bool retrieve(const std::string&) override { return true; }
  void connect() override { listener_.connected(); }
  void cancelConnection() override {}
  void discoverService() override { listener_.serviceDiscovered(std::nullopt, true); }
  void discoverCharacteristics() override {
    listener_.characteristicsDiscovered(
        std::nullopt, {{kWriteUUID, BLEProperty::write}, {kNotifyUUID, BLEProperty::notify}});
  }
  void enableNotify(const std::string& uuid) override {
    listener_.notifyStateChanged(uuid, std::nullopt, true);
  }
  void write(const QByteArray& value) override {
    benchmark::DoNotOptimize(value.constData());
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { listener_.valueWritten(std::nullopt); },
        Qt::QueuedConnection);
  }
  int maxWriteLength() const override { return 512; }

 private:
  Listener& listener_;
};

class InstantBackend final : public BLEBackend {
 public:
  std::unique_ptr<BLEPeripheralPort> makePeripheralPort(
      BLEPeripheralPort::Listener& listener) override {
    return std::make_unique<InstantPort>(listener);
  }
  std::unique_ptr<BLEScanSource> makeScanSource(BLEScanSource::Listener&) override {
    return nullptr;
  }
};

template <class T>
T runToEnd(QCoro::Task<T> task) {
  std::optional<T> result;
  [](QCoro::Task<T> running, std::optional<T>& into) -> QCoro::Task<void> {
    into = co_await std::move(running);
  }(std::move(task), result);
  while (!result) QCoreApplication::processEvents();
  return std::move(*result);
}

QCoro::Task<bool> upload(RevOduBLETransport& link, const QByteArray& file) {
  co_await link.uploadData(file, 1, [](double) -> QCoro::Task<void> { co_return; });
  co_return true;
}

void BM_BLEUpload1MiB(benchmark::State& state) {
  InstantBackend backend;
  const auto link = runToEnd(RevOduBLETransport::open(std::string("AA:BB:CC:DD:EE:01"), backend));
  const QByteArray file(1 << 20, 'x');
  const auto chunks = static_cast<double>((file.size() + 485) / 486);
  for (auto _ : state) runToEnd(upload(*link, file));
  state.counters["chunks"] = chunks;
  // Seconds per chunk (shown in the time unit of the benchmark's output).
  state.counters["per_chunk"] = benchmark::Counter(
      chunks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BLEUpload1MiB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra
