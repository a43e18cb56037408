#include <benchmark/benchmark.h>

#include "printer/ble_frame.h"

namespace glimra {
namespace {

// The worst a printer can leave in the receive buffer, about as much as the buffer keeps:
// the repair at the reply timeout and the frame search of every notification go through it
// on the main thread.

constexpr qsizetype kBufferBytes = 62 * 1024;

// A single-part frame cut short, whose text would close at every element but holds no
// result: every cut is a candidate and none is good.
QByteArray cutShortWithoutResult() {
  QByteArray body = R"({"id":7,"x":[)";
  while (body.size() < kBufferBytes) body += "1,";
  return makeBLEFrame(body.left(1000), BLEFrameType::command(), 7, 1, 1, false).left(20) + body;
}

// A part of a multipart reply whose end is lost: an object that fails only at its far end,
// then many small balanced objects, each closing the first one's braces again.
QByteArray multipartThatNeverCloses() {
  QByteArray body = R"({"k":[)";
  while (body.size() < kBufferBytes / 2) body += "1,";
  body += "x]}";
  while (body.size() < kBufferBytes) body += "{}";
  return makeBLEFrame("[", BLEFrameType::command(), 7, 2, 1, false).left(20) + body;
}

void BM_BLERepairAtTimeout(benchmark::State& state) {
  const QByteArray buffer = cutShortWithoutResult();
  for (auto _ : state) benchmark::DoNotOptimize(repairPartialResponse(buffer, 7));
}
BENCHMARK(BM_BLERepairAtTimeout)->Unit(benchmark::kMicrosecond);

void BM_BLEFrameScan(benchmark::State& state) {
  const QByteArray buffer = multipartThatNeverCloses();
  for (auto _ : state) benchmark::DoNotOptimize(parseBLEFrame(buffer));
}
BENCHMARK(BM_BLEFrameScan)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace glimra
