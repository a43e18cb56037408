#include <benchmark/benchmark.h>

#include <QApplication>

// One application object for every benchmark: the links and workers need its event loop,
// and the canvas's widgets need a GUI application.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
