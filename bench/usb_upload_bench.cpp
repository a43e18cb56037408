/*
 * Times how RevOduUSBTransport uploads a 1 MiB file when the pipes under it answer at once. Each
 * iteration starts a coroutine that awaits the upload, then turns the Qt event loop until that
 * coroutine raises its flag; one link serves all iterations.
 */
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <QCoreApplication>

#include "platform/clock.h"
#include "printer/revodu_usb_transport.h"

namespace glimra {
namespace {

// Pipes with no latency that accept every chunk: what is measured is the link's own work
// per chunk (packet building, the two worker hops, the acknowledgement check).
class InstantPipes final : public UsbPipes {
 public:
  void writeJson(const QByteArray&, Timeout) override {}
  QByteArray readJson(int, Timeout) override { return "{}"; }
  void writeData(const QByteArray& bytes, Timeout) override {
    benchmark::DoNotOptimize(bytes.constData());
  }
  QByteArray readData(int, Timeout) override { return "OK"; }
  void abortAll() override {}
};

QCoro::Task<bool> upload(RevOduUSBTransport& link, const QByteArray& file) {
  co_await link.uploadData(file, 1, [](double) -> QCoro::Task<void> { co_return; });
  co_return true;
}

void BM_USBUpload1MiB(benchmark::State& state) {
  RevOduUSBTransport link(
      std::make_unique<InstantPipes>(), Clock::system(),
      RevOduUSBTransport::Options{std::chrono::seconds(10), std::chrono::milliseconds(0)});
  const QByteArray file(1 << 20, 'x');
  // Rounds up so that a short last chunk counts: 1048576 bytes at 4071 each give 257 full chunks
  // and 2329 bytes more, so 258.
  const double chunks = static_cast<double>((file.size() + 4070) / 4071);
  for (auto _ : state) {
    bool done = false;
    // Passed as parameters, not captures: captures would die with the temporary lambda while its
    // coroutine is still suspended.
    [](RevOduUSBTransport& l, const QByteArray& f, bool& flag) -> QCoro::Task<void> {
      flag = co_await upload(l, f);
    }(link, file, done);
    while (!done) QCoreApplication::processEvents();
  }
  state.counters["chunks"] = chunks;
  // Inverting the rate turns chunks per second into seconds per chunk.
  state.counters["per_chunk"] = benchmark::Counter(
      chunks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_USBUpload1MiB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra
