#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>

#include <sys/resource.h>

#include "event_loop_gap.h"
#include "library/library_manager.h"
#include "platform/app_paths.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "scoped_data_home.h"
#include "state/app_state.h"

namespace glimra {
namespace {

constexpr int kImageCount = 200;
constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;

// Colour photographs of a few hundred pixels, scaled up to twelve megapixels with sensor-like
// grain so that they decode like camera pictures. GLIMRA_BENCH_PHOTOS names another folder.
QStringList photoSources() {
  const QString folder = qEnvironmentVariableIsSet("GLIMRA_BENCH_PHOTOS")
                             ? qEnvironmentVariable("GLIMRA_BENCH_PHOTOS")
                             : QStringLiteral("/usr/lib/python3/dist-packages/skimage/data");
  QStringList found;
  for (const char* name :
       {"astronaut.png", "chelsea.png", "coffee.png", "motorcycle_left.png", "motorcycle_right.png",
        "rocket.jpg", "hubble_deep_field.jpg", "retina.jpg"}) {
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    if (QFileInfo::exists(path)) found.push_back(path);
  }
  return found;
}

QImage cameraPicture(const QStringList& sources, int index) {
  QImage source = sources.isEmpty() ? QImage() : QImage(sources[index % sources.size()]);
  if (source.isNull()) {
    source = QImage(640, 480, QImage::Format_RGB32);
    source.fill(QColor::fromHsv((index * 37) % 360, 160, 200));
  }
  // A different crop of the source for every file, so no two files are the same picture.
  const int cropWidth = source.width() * (85 + index % 11) / 100;
  const int cropHeight = std::min(source.height(), cropWidth * 3 / 4);
  const QRect crop((source.width() - cropWidth) * (index % 5) / 4,
                   (source.height() - cropHeight) * (index % 3) / 2, cropWidth, cropHeight);
  QImage image =
      source.copy(crop)
          .convertToFormat(QImage::Format_RGB32)
          .scaled(kPhotoWidth, kPhotoHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QRandomGenerator random(static_cast<quint32>(index));
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int grain = static_cast<int>(random.bounded(13u)) - 6;
      const QRgb c = row[x];
      row[x] = qRgb(std::clamp(qRed(c) + grain, 0, 255), std::clamp(qGreen(c) + grain, 0, 255),
                    std::clamp(qBlue(c) + grain, 0, 255));
    }
  }
  return image;
}

// 200 distinct twelve-megapixel JPEGs, written on every core once per process.
QTemporaryDir& imageFolder() {
  static QTemporaryDir folder;
  static bool made = false;
  if (made) return folder;
  made = true;
  QDir().mkpath(folder.filePath("Import"));
  const QStringList sources = photoSources();
  std::vector<int> indices(kImageCount);
  std::iota(indices.begin(), indices.end(), 0);
  QtConcurrent::blockingMap(indices, [&](int index) {
    cameraPicture(sources, index)
        .save(folder.filePath(QStringLiteral("Import/photo-%1.jpg").arg(index)), "JPEG", 90);
  });
  return folder;
}

template <class T>
void runToEnd(QCoro::Task<T> task) {
  bool done = false;
  [](QCoro::Task<T> running, bool& flag) -> QCoro::Task<void> {
    co_await std::move(running);
    flag = true;
  }(std::move(task), done);
  while (!done)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

double processCPUSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Timing {
  double wall = 0;
  double cpu = 0;
};

Timing timingOf(const std::function<void()>& work) {
  QElapsedTimer timer;
  const double cpuBefore = processCPUSeconds();
  timer.start();
  work();
  return {timer.nsecsElapsed() / 1e9, processCPUSeconds() - cpuBefore};
}

// The yardstick: decoding every file at the size the library stores it, on every core.
void decodeAtStoredSize(const QStringList& files) {
  QtConcurrent::blockingMap(files, [](const QString& file) {
    QImageReader reader(file);
    const QSize size = reader.size();
    const double scale = std::min({1.0, double(LibraryManager::kDownsampledWidth) / size.width(),
                                   double(LibraryManager::kDownsampledHeight) / size.height()});
    reader.setScaledSize(
        QSize(std::lround(size.width() * scale), std::lround(size.height() * scale)));
    benchmark::DoNotOptimize(reader.read());
  });
}

// An empty library on an application state of its own, in a data folder emptied first.
struct FreshLibrary {
  FreshLibrary(UserDefaults& defaults, KnownPrinterStore& knownPrinters)
      : emptied(QDir(applicationDataDirectory()).removeRecursively()),
        state(AppState::Services{nullptr, &defaults, &knownPrinters, nullptr}) {
    manager.setState(&state);
  }

  bool emptied;
  AppState state;
  LibraryManager manager;
};

// Stickers listed with their cut lines.
std::size_t tracedStickers(const AppState& state) {
  std::size_t traced = 0;
  state.library().forEachSticker(
      [&traced](const Sticker& sticker) { traced += sticker.cutLayers.empty() ? 0 : 1; });
  return traced;
}

// Importing a folder of 200 camera pictures until every sticker is listed and traced, beside
// decoding the same files at their stored size on every core in the same run. Counters:
// import and decode wall and process CPU seconds, their ratio (goal 1.5), and the time
// until the first sticker is in the library (goal 0.5 s).
void BM_ImportFolderOfPhotos(benchmark::State& bench) {
  const QString folder = imageFolder().filePath("Import");
  QStringList files;
  for (const QString& name : QDir(folder).entryList(QDir::Files))
    files.push_back(folder + "/" + name);
  QTemporaryDir data;
  const QByteArray previousData = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  UserDefaults defaults(data.filePath("defaults.json"));
  KnownPrinterStore knownPrinters(defaults);

  Timing import;
  Timing decode;
  double firstSticker = 0;
  std::size_t stickers = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    FreshLibrary fresh(defaults, knownPrinters);
    AppState& state = fresh.state;
    LibraryManager& manager = fresh.manager;
    const Timing decoded = timingOf([&] { decodeAtStoredSize(files); });
    decode.wall += decoded.wall;
    decode.cpu += decoded.cpu;
    QElapsedTimer sinceStart;
    std::optional<double> firstSeen;
    QObject::connect(&state, &AppState::libraryChanged, [&] {
      if (!firstSeen && state.library().anySticker([](const Sticker&) { return true; }))
        firstSeen = sinceStart.nsecsElapsed() / 1e9;
    });
    bench.ResumeTiming();

    sinceStart.start();
    const Timing imported = timingOf([&] { runToEnd(manager.importFolder(folder, state)); });

    bench.PauseTiming();
    import.wall += imported.wall;
    import.cpu += imported.cpu;
    firstSticker = std::max(firstSticker, firstSeen.value_or(imported.wall));
    stickers = tracedStickers(state);
    bench.ResumeTiming();
  }
  const auto runs = static_cast<double>(bench.iterations());
  bench.counters["import_wall_s"] = import.wall / runs;
  bench.counters["import_cpu_s"] = import.cpu / runs;
  bench.counters["decode_wall_s"] = decode.wall / runs;
  bench.counters["decode_cpu_s"] = decode.cpu / runs;
  bench.counters["import_per_decode"] = import.wall / decode.wall;
  bench.counters["first_sticker_s"] = firstSticker;
  bench.counters["traced_stickers"] = static_cast<double>(stickers);
  QDir(applicationDataDirectory()).removeRecursively();
  if (previousData.isEmpty()) {
    qunsetenv("XDG_DATA_HOME");
  } else {
    qputenv("XDG_DATA_HOME", previousData);
  }
}
BENCHMARK(BM_ImportFolderOfPhotos)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// Reads held as a share that never answers holds them, until let go.
class HangingReads {
 public:
  void hold() {
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [this] { return open_; });
  }
  void letGo() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    answered_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable answered_;
  bool open_ = false;
};

// The folder of BM_ImportFolderOfPhotos on a share where every tenth file never answers its
// read, named among the others: the time until its 180 readable photos are listed and traced
// (goal: about the import_wall_s of the folder without them), while the import still waits for
// the 20 others, which are let go once it is measured. Counter: the files it then waits for.
void BM_ImportFolderPastHangingFiles(benchmark::State& bench) {
  const QString folder = imageFolder().filePath("Import");
  QTemporaryDir data;
  const ScopedDataHome dataHome(data.path());
  UserDefaults defaults(data.filePath("defaults.json"));
  KnownPrinterStore knownPrinters(defaults);
  const auto hangs = [](const QString& path) {
    return QFileInfo(path).completeBaseName().endsWith(QLatin1Char('9'));
  };
  double waitedFor = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    FreshLibrary fresh(defaults, knownPrinters);
    AppState& state = fresh.state;
    LibraryManager& manager = fresh.manager;
    const auto share = std::make_shared<HangingReads>();
    manager.importReadBegins = [share, hangs](const QString& path) {
      if (hangs(path)) share->hold();
    };
    bench.ResumeTiming();

    QCoro::Task<void> import = manager.importFolder(folder, state);
    while (tracedStickers(state) < kImageCount - kImageCount / 10)
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);

    bench.PauseTiming();
    waitedFor = static_cast<double>(manager.importProgress().waitingFor().size());
    share->letGo();
    runToEnd(std::move(import));
    bench.ResumeTiming();
  }
  bench.counters["waiting_for"] = waitedFor;
  QDir(applicationDataDirectory()).removeRecursively();
}
BENCHMARK(BM_ImportFolderPastHangingFiles)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// A twelve-megapixel photo dropped on the sheet: the time the drop's call holds the main
// thread before it hands control back (goal under 50 ms). Counter: the longest time the
// main thread then spent busy between two turns of its event loop until the sticker was
// stored and traced.
void BM_DropPhotoOnSheet(benchmark::State& bench) {
  QTemporaryDir folder;
  const QString photo = folder.filePath("dropped.jpg");
  cameraPicture(photoSources(), 7).save(photo, "JPEG", 90);
  const ScopedDataHome dataHome(folder.filePath("data"));
  UserDefaults defaults(folder.filePath("defaults.json"));
  KnownPrinterStore knownPrinters(defaults);

  double longestBusy = 0;
  for (auto _ : bench) {
    FreshLibrary fresh(defaults, knownPrinters);
    AppState& state = fresh.state;
    LibraryManager& manager = fresh.manager;
    EventLoopGapProbe probe;

    QElapsedTimer call;
    call.start();
    QCoro::Task<std::optional<Sticker>> drop = manager.importDroppedImage(photo, state);
    bench.SetIterationTime(call.nsecsElapsed() / 1e9);

    runEventLoopUntil([&drop] { return drop.isReady(); });
    longestBusy = std::max(longestBusy, probe.longestBusyMilliseconds());
    if (!state.library().anySticker([](const Sticker&) { return true; }))
      bench.SkipWithError("the dropped photo did not become a sticker");
  }
  bench.counters["longest_busy_ms"] = longestBusy;
  QDir(applicationDataDirectory()).removeRecursively();
}
BENCHMARK(BM_DropPhotoOnSheet)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace
}  // namespace glimra
