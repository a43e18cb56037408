#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <memory>
#include <optional>

#include "library/library_manager.h"
#include "phone_photo.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "scoped_data_home.h"
#include "state/app_state.h"

namespace glimra {
namespace {

// A home whose library holds `count` 1200-px photo stickers in 20 groups, saved as the
// automatic library file the application loads at start.
void writeLibraryHome(const QString& home, int count) {
  const ScopedDataHome dataHome(home + "/data");
  UserDefaults defaults(home + "/scratch-defaults.json");
  KnownPrinterStore knownPrinters(defaults);
  AppState state(AppState::Services{nullptr, &defaults, &knownPrinters});
  const QTemporaryDir sources;
  state.setLibrary(StickerLibrary(storedPhotoLibrary(sources, count)));
  LibraryManager library;
  library.setState(&state);
  library.saveAutoLibrary(state);
}

// A virtual display of our own, so the application paints as on a real screen.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1920x1200x24"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp")});
    if (!server_.waitForStarted(5000)) return;
    QByteArray number;
    QElapsedTimer timer;
    timer.start();
    while (!number.contains('\n') && timer.elapsed() < 5000) {
      server_.waitForReadyRead(100);
      number += server_.readAllStandardOutput();
    }
    if (number.contains('\n')) display_ = QStringLiteral(":") + QString::fromUtf8(number).trimmed();
  }
  ~VirtualDisplay() {
    server_.terminate();
    server_.waitForFinished(3000);
  }
  const std::optional<QString>& display() const { return display_; }

 private:
  QProcess server_;
  std::optional<QString> display_;
};

// From launching the application with a library of photo stickers to its main window's
// first paint: the process prints a line then, with its CPU time, and quits.
void BM_ColdStartToFirstPaint(benchmark::State& state) {
  const VirtualDisplay screen;
  if (!screen.display()) {
    state.SkipWithError("Xvfb did not start (tools/setup installs xvfb)");
    return;
  }
  QTemporaryDir home;
  writeLibraryHome(home.path(), static_cast<int>(state.range(0)));

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), *screen.display());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath("data"));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath("config"));
  environment.insert(QStringLiteral("GLIMRA_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
  environment.insert(QStringLiteral("GLIMRA_INSTANCE_SOCKET"),
                     QStringLiteral("glimra-bench-") + QUuid::createUuid().toString(QUuid::Id128));
  // Every start's own figures, averaged: one start alone varies with the load by half.
  double reported = 0;
  double reportedCpu = 0;
  double leastCpu = 0;
  int starts = 0;
  for (auto _ : state) {
    QProcess app;
    app.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    app.start(QStringLiteral(GLIMRA_EXECUTABLE), {});
    QByteArray output;
    while (!output.contains("first paint") && app.state() != QProcess::NotRunning &&
           timer.elapsed() < 30000) {
      app.waitForReadyRead(5);
      output += app.readAllStandardOutput();
    }
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    if (!output.contains("first paint")) {
      state.SkipWithError("the application did not paint");
      app.kill();
      return;
    }
    const double cpu = output.mid(output.indexOf("cpu ") + 4).split(' ').first().toDouble();
    reported += output.mid(output.indexOf("after ") + 6).split(' ').first().toDouble();
    reportedCpu += cpu;
    leastCpu = starts == 0 ? cpu : std::min(leastCpu, cpu);
    ++starts;
    app.waitForFinished(10000);
  }
  state.counters["app_reported_ms"] = reported / starts;
  state.counters["app_cpu_ms"] = reportedCpu / starts;
  state.counters["app_least_cpu_ms"] = leastCpu;
}
// An empty library beside the 2,000-sticker one shows what the library adds.
BENCHMARK(BM_ColdStartToFirstPaint)
    ->Arg(0)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace glimra
