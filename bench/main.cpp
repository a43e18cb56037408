#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/allocator_tuning.h"

// One application object for every benchmark: the links and workers need its event loop,
// and the canvas's widgets need a GUI application. The allocator is set as the application
// sets it, so that memory figures are the window's.
int main(int argc, char** argv) {
  glimra::tuneAllocatorForImageWork();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
