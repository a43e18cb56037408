#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <fstream>

#include "large_document.h"
#include "model/session_document.h"
#include "process_memory.h"

namespace glimra {
namespace {

void resetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

void reportMemory(benchmark::State& state, double before, const QString& path) {
  const double fileBytes = static_cast<double>(QFile(path).size());
  state.counters["fileMB"] = fileBytes / (1 << 20);
  state.counters["peakOverFile"] = (processStatusBytes("VmHWM:") - before) / fileBytes;
}

void BM_WriteLargeDocument(benchmark::State& state) {
  const QTemporaryDir dir;
  const QString path = dir.filePath("large.glimra");
  const SessionDocument document = largeDocument(2 << 20);
  const double before = processStatusBytes("VmRSS:");
  resetPeak();
  for (auto _ : state) document.write(path);
  reportMemory(state, before, path);
}
BENCHMARK(BM_WriteLargeDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadLargeDocument(benchmark::State& state) {
  const QTemporaryDir dir;
  const QString path = dir.filePath("large.glimra");
  largeDocument(2 << 20).write(path);
  const double before = processStatusBytes("VmRSS:");
  resetPeak();
  for (auto _ : state) benchmark::DoNotOptimize(SessionDocument::read(path));
  reportMemory(state, before, path);
}
BENCHMARK(BM_ReadLargeDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace glimra
