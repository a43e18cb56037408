#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "app/registered_defaults.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"

namespace glimra {
namespace {

// What the application's start does with the settings file on the main thread (its defaults
// registered, the printer store made), each write of the file waiting for the disk: the first
// start in a fresh home and the start after it.
void BM_SettingsAtStart(benchmark::State& state) {
  double first = 0;
  double later = 0;
  int starts = 0;
  for (auto _ : state) {
    const QTemporaryDir home;
    const QString file = home.filePath("config/Glimra/defaults.json");
    for (double* spent : {&first, &later}) {
      QElapsedTimer timer;
      timer.start();
      UserDefaults defaults(file);
      registerAppDefaults(defaults);
      const KnownPrinterStore printers(defaults);
      *spent += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    ++starts;
  }
  state.counters["first_start_ms"] = first / starts;
  state.counters["later_start_ms"] = later / starts;
}
BENCHMARK(BM_SettingsAtStart)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace glimra
