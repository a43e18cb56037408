#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>
#include <optional>

#include "library/library_manager.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"

namespace glimra {
namespace {

// The data folder's environment variable pointed elsewhere for the length of a scope.
class ScopedDataHome {
 public:
  explicit ScopedDataHome(const QString& path) : saved_(qgetenv("XDG_DATA_HOME")) {
    qputenv("XDG_DATA_HOME", path.toUtf8());
  }
  ~ScopedDataHome() { qputenv("XDG_DATA_HOME", saved_); }

 private:
  QByteArray saved_;
};

// A home whose library holds `count` stickers in 20 groups, each with its own image file,
// saved as the automatic library file the application loads at start.
void writeLibraryHome(const QString& home, int count) {
  const ScopedDataHome dataHome(home + "/data");
  UserDefaults defaults(home + "/scratch-defaults.json");
  KnownPrinterStore knownPrinters(defaults);
  AppState state(AppState::Services{nullptr, &defaults, &knownPrinters});
  std::vector<StickerGroup> groups(20);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    groups[g].id = Uuid::random();
    groups[g].name = "Group " + std::to_string(g + 1);
  }
  QTemporaryDir sources;
  for (int i = 0; i < count; ++i) {
    QImage image(256, 192, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(i % 360, 120 + i % 100, 220));
    const QString path = sources.filePath(QStringLiteral("sticker %1.png").arg(i));
    image.save(path);
    if (auto sticker = LibraryManager::makeSticker(path, false)) {
      groups[static_cast<std::size_t>(i) % groups.size()].stickers.push_back(std::move(*sticker));
    }
  }
  state.setLibrary(StickerLibrary(std::move(groups)));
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

// From launching the application with a 500-sticker library to its main window's first
// paint: the process prints a line then and quits.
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
  double reported = 0;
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
    reported = output.mid(output.indexOf("after ") + 6).split(' ').first().toDouble();
    app.waitForFinished(10000);
  }
  state.counters["app_reported_ms"] = reported;
}
// An empty library beside the 500-sticker one shows what the library adds.
BENCHMARK(BM_ColdStartToFirstPaint)
    ->Arg(0)
    ->Arg(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace glimra
