#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "large_document.h"
#include "model/session_document.h"

namespace glimra {
namespace {

// Resident memory now and at its peak since the last reset, in bytes (Linux).
long long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::string(field).size())) * 1024;
  }
  return 0;
}

void resetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

void reportMemory(benchmark::State& state, long long before, const QString& path) {
  const double fileBytes = static_cast<double>(QFile(path).size());
  state.counters["fileMB"] = fileBytes / (1 << 20);
  state.counters["peakOverFile"] = static_cast<double>(statusKiB("VmHWM:") - before) / fileBytes;
}

void BM_WriteLargeDocument(benchmark::State& state) {
  const QTemporaryDir dir;
  const QString path = dir.filePath("large.glimra");
  const SessionDocument document = largeDocument(2 << 20);
  const long long before = statusKiB("VmRSS:");
  resetPeak();
  for (auto _ : state) document.write(path);
  reportMemory(state, before, path);
}
BENCHMARK(BM_WriteLargeDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadLargeDocument(benchmark::State& state) {
  const QTemporaryDir dir;
  const QString path = dir.filePath("large.glimra");
  largeDocument(2 << 20).write(path);
  const long long before = statusKiB("VmRSS:");
  resetPeak();
  for (auto _ : state) benchmark::DoNotOptimize(SessionDocument::read(path));
  reportMemory(state, before, path);
}
BENCHMARK(BM_ReadLargeDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace glimra
