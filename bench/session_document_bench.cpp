#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "large_document.h"
#include "model/session_document.h"
#include "process_memory.h"

namespace glimra {
namespace {

void reportMemory(benchmark::State& state, double before, const QString& path) {
  const double fileBytes = static_cast<double>(QFile(path).size());
  state.counters["fileMB"] = fileBytes / (1 << 20);
  state.counters["peakOverFile"] = (processStatusBytes("VmHWM:") - before) / fileBytes;
}

void BM_WriteLargeDocument(benchmark::State& state) {
  const QTemporaryDir dir;
  const QString path = dir.filePath("large.glimra");
  const SessionDocument document = largeDocument(2 << 20);
  const double before = startMemoryFigures();
  for (auto _ : state) document.write(path);
  reportMemory(state, before, path);
}
BENCHMARK(BM_WriteLargeDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

enum class DocumentRead { asTheApplicationDoes, mapped };

// A layout of 50 photos of 2 MB read whole: as the application reads it, and, beside it, from
// a mapping of the file, as it was once read (a file cut short under a mapping ends the
// program, which is why it is read into memory now): the yardstick of its time and memory.
void BM_ReadLargeDocument(benchmark::State& state, DocumentRead read) {
  const QTemporaryDir dir;
  const QString path = dir.filePath("large.glimra");
  largeDocument(2 << 20).write(path);
  const double before = startMemoryFigures();
  for (auto _ : state) {
    if (read == DocumentRead::asTheApplicationDoes) {
      benchmark::DoNotOptimize(SessionDocument::read(path));
      continue;
    }
    // The mapping ended with the parse, before the document was made from it.
    const json::Value value = [&path] {
      QFile file(path);
      file.open(QIODevice::ReadOnly);
      const uchar* mapped = file.map(0, file.size());
      return json::parse(
          {reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(file.size())});
    }();
    benchmark::DoNotOptimize(SessionDocument::fromJson(value));
  }
  reportMemory(state, before, path);
}
BENCHMARK_CAPTURE(BM_ReadLargeDocument, as_the_application_does, DocumentRead::asTheApplicationDoes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ReadLargeDocument, mapped_as_once, DocumentRead::mapped)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace glimra
