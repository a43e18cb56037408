#include <benchmark/benchmark.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>

#include "phone_photo.h"

namespace glimra {
namespace {

// Every sync made this much slower, as on a slow USB stick or a network home.
constexpr int kSyncDelayMs = 1000;
constexpr int kPhotoCount = 9;

// What the probe measured: the main thread's longest gap, and for an open the time until the
// layout showed.
struct ProbeFigures {
  double longestGapMs = 0;
  std::optional<double> openMs;
};

// A probe's environment: every sync delayed by `delayMs` (none when 0), no display, and fresh
// data and settings folders in `home`.
QProcessEnvironment slowDiskEnvironment(const QTemporaryDir& home, int delayMs) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (delayMs > 0) {
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(GLIMRA_SLOW_FSYNC));
    environment.insert(QStringLiteral("GLIMRA_FSYNC_DELAY_MS"), QString::number(delayMs));
  }
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) {
    const QString folder = home.filePath(QString::fromLatin1(variable));
    QDir().mkpath(folder);
    environment.insert(QString::fromLatin1(variable), folder);
  }
  return environment;
}

// Runs the main thread's gap probe on a slow disk, with fresh data and settings folders in
// `home`; what it measured, or nothing with the benchmark skipped and told why.
std::optional<ProbeFigures> probeOnASlowDisk(benchmark::State& bench, const QTemporaryDir& home,
                                             const QStringList& arguments) {
  QProcess probe;
  probe.setProcessEnvironment(slowDiskEnvironment(home, kSyncDelayMs));
  probe.start(QStringLiteral(GLIMRA_MAIN_THREAD_GAP_PROBE), arguments);
  if (!probe.waitForFinished(300000) || probe.exitCode() != 0) {
    bench.SkipWithError(
        ("the probe failed: " + probe.readAllStandardError().toStdString()).c_str());
    return std::nullopt;
  }
  const QByteArray printed = probe.readAllStandardOutput().trimmed();
  const QList<QByteArray> words = printed.split(' ');
  const bool withOpen = words.size() == 4 && words[2] == "open_ms";
  if ((words.size() != 2 && !withOpen) || words[0] != "longest_gap_ms") {
    bench.SkipWithError(("the probe printed " + printed.toStdString()).c_str());
    return std::nullopt;
  }
  ProbeFigures figures{words[1].toDouble(), std::nullopt};
  if (withOpen) figures.openMs = words[3].toDouble();
  return figures;
}

std::optional<double> longestGapOnASlowDisk(benchmark::State& bench, const QTemporaryDir& home,
                                            const QStringList& arguments) {
  const auto figures = probeOnASlowDisk(bench, home, arguments);
  if (!figures) return std::nullopt;
  return figures->longestGapMs;
}

// The probe's `scenario` over nine phone photos with every sync a second slower: the longest
// time the main thread took no event meanwhile.
void photoGapOnASlowDisk(benchmark::State& bench, const QString& scenario) {
  QTemporaryDir photos;
  for (int i = 0; i < kPhotoCount; ++i) phonePhoto(photos, i, 2016, 1512);
  double longest = 0;
  for (auto _ : bench) {
    const QTemporaryDir home;
    const auto gap = longestGapOnASlowDisk(bench, home, {scenario, photos.path()});
    if (!gap) return;
    longest = std::max(longest, *gap);
  }
  bench.counters["longest_gap_ms"] = longest;
}

// The photos imported into the library (goal: a frame's time, whatever the syncs cost). Qt's
// painting waits on Qt's shared pool, so the probe does too on every turn.
void BM_ImportGapOnASlowDisk(benchmark::State& bench) {
  photoGapOnASlowDisk(bench, QStringLiteral("import"));
}
BENCHMARK(BM_ImportGapOnASlowDisk)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The quit as soon as the launch shows the library of the photos, whose scratch copies are still
// being written: the library saved while the window paints (goal: a frame's time).
void BM_QuitGapOnASlowDisk(benchmark::State& bench) {
  photoGapOnASlowDisk(bench, QStringLiteral("quit"));
}
BENCHMARK(BM_QuitGapOnASlowDisk)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// A sticker of the photos' library placed on the sheet as soon as the launch shows it, its
// scratch copy still to be written (goal: a frame's time).
void BM_PlaceGapOnASlowDisk(benchmark::State& bench) {
  photoGapOnASlowDisk(bench, QStringLiteral("place"));
}
BENCHMARK(BM_PlaceGapOnASlowDisk)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Fill Background on a photo of the library, its filled image written and synced (goal: a
// frame's time).
void BM_FillGapOnASlowDisk(benchmark::State& bench) {
  photoGapOnASlowDisk(bench, QStringLiteral("fill"));
}
BENCHMARK(BM_FillGapOnASlowDisk)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// A layout of the photos opened, none of them in the library, so that each is written into the
// layout's own folder: the window's longest gap (goal: a frame's time), and how long the window
// waits for the layout, greyed (goal: about one sync, however many photos).
void BM_OpenGapOnASlowDisk(benchmark::State& bench) {
  QTemporaryDir photos;
  for (int i = 0; i < kPhotoCount; ++i) phonePhoto(photos, i, 2016, 1512);
  double longest = 0;
  double open = 0;
  for (auto _ : bench) {
    const QTemporaryDir home;
    const auto figures = probeOnASlowDisk(bench, home, {QStringLiteral("open"), photos.path()});
    if (!figures) return;
    longest = std::max(longest, figures->longestGapMs);
    open = std::max(open, figures->openMs.value_or(0));
  }
  bench.counters["longest_gap_ms"] = longest;
  bench.counters["open_ms"] = open;
}
BENCHMARK(BM_OpenGapOnASlowDisk)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// A setting changed five times with every sync a second slower: the longest time the main
// thread took no event meanwhile.
void BM_SettingsGapOnASlowDisk(benchmark::State& bench) {
  double longest = 0;
  for (auto _ : bench) {
    const QTemporaryDir home;
    const auto gap = longestGapOnASlowDisk(bench, home, {QStringLiteral("settings"), "5"});
    if (!gap) return;
    longest = std::max(longest, *gap);
  }
  bench.counters["longest_gap_ms"] = longest;
}
BENCHMARK(BM_SettingsGapOnASlowDisk)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The ending probe with `arguments` in `home`'s XDG folders, every sync `delayMs` slower (none
// when 0); what it printed, as words, or nothing with the benchmark skipped and told why.
std::optional<QList<QByteArray>> runEndingProbe(benchmark::State& bench, const QTemporaryDir& home,
                                                int delayMs, const QStringList& arguments) {
  QProcess probe;
  probe.setProcessEnvironment(slowDiskEnvironment(home, delayMs));
  probe.start(QStringLiteral(GLIMRA_ENDING_PROBE), arguments);
  if (!probe.waitForFinished(600000) || probe.exitCode() != 0) {
    bench.SkipWithError(
        ("the ending probe failed: " + probe.readAllStandardError().toStdString()).c_str());
    return std::nullopt;
  }
  // The figures are the last line: the application's own log (the layout kept, say) comes
  // before them.
  return probe.readAllStandardOutput().trimmed().split('\n').last().split(' ');
}

// The number after `name` in what the probe printed; -1 when it is missing.
double printedValue(const QList<QByteArray>& words, const char* name) {
  const qsizetype at = words.indexOf(QByteArray(name));
  return at >= 0 && at + 1 < words.size() ? words[at + 1].toDouble() : -1;
}

// A library of 40 photos (80 copies at the launch, more than a batch), the launch on a disk
// whose every sync takes `delayMs` longer, and the ending as soon as the library shows.
void endingOnASlowDisk(benchmark::State& bench, const QString& scenario) {
  const int delayMs = static_cast<int>(bench.range(0));
  QTemporaryDir photos;
  for (int i = 0; i < 40; ++i) phonePhoto(photos, i, kStoredPhotoWidth, kStoredPhotoHeight);
  const QTemporaryDir home;
  if (!runEndingProbe(bench, home, 0, {QStringLiteral("prepare"), photos.path()})) return;
  double keep = 0;
  double exit = 0;
  double kept = 1;
  for (auto _ : bench) {
    const auto words = runEndingProbe(bench, home, delayMs, {scenario});
    if (!words) return;
    keep = std::max(keep, printedValue(*words, "keep_ms"));
    exit = std::max(exit, printedValue(*words, "exit_ms"));
    kept = std::min(kept, printedValue(*words, "kept"));
  }
  bench.counters["exit_ms"] = exit;
  if (scenario == QLatin1String("signal")) {
    bench.counters["keep_ms"] = keep;
    bench.counters["kept"] = kept;
  }
}

// A sticker placed as soon as the launch shows the library, then a logout's signal: the
// ending's keep holds the layout within the desktop's deadline (goal: kept, well inside
// 8 s), and the process is gone a few seconds after the signal.
void BM_SignalEndingOnASlowDisk(benchmark::State& bench) {
  endingOnASlowDisk(bench, QStringLiteral("signal"));
}
BENCHMARK(BM_SignalEndingOnASlowDisk)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// The quit as soon as the launch shows the library: how long the process stays after it
// (goal: a few seconds, whatever the syncs cost).
void BM_QuitEndingOnASlowDisk(benchmark::State& bench) {
  endingOnASlowDisk(bench, QStringLiteral("quit"));
}
BENCHMARK(BM_QuitEndingOnASlowDisk)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
}  // namespace glimra
