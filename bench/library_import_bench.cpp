#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "geometry/auto_tracer.h"
#include "library/library_manager.h"
#include "platform/app_paths.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"

namespace glimra {
namespace {

constexpr int kImageCount = 200;
constexpr int kDistinctImages = 24;

// A subject on a plain ground: photographs as noisy JPEGs, every fourth a cut-out PNG.
QImage paintedImage(int index, int width, int height, bool cutOut) {
  QImage image(width, height, cutOut ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  image.fill(cutOut ? QColor(Qt::transparent) : QColor(236, 234, 228));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QRadialGradient gradient(QPointF(width * 0.5, height * 0.5), width * 0.4);
  gradient.setColorAt(0, QColor(230, 80 + index * 5, 40));
  gradient.setColorAt(1, QColor(40, 60, 160));
  QPainterPath subject;
  subject.addEllipse(QPointF(width * 0.42, height * 0.5), width * 0.25, height * 0.3);
  subject.addRoundedRect(QRectF(width * 0.55, height * 0.2, width * 0.3, height * 0.55),
                         width * 0.05, width * 0.05);
  subject.setFillRule(Qt::WindingFill);
  painter.fillPath(subject, gradient);
  painter.end();
  if (!cutOut) {
    QRandomGenerator random(static_cast<quint32>(index));
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < width; ++x) {
        const int noise = static_cast<int>(random.bounded(9)) - 4;
        const QRgb c = row[x];
        row[x] = qRgb(std::clamp(qRed(c) + noise, 0, 255), std::clamp(qGreen(c) + noise, 0, 255),
                      std::clamp(qBlue(c) + noise, 0, 255));
      }
    }
  }
  return image;
}

// 200 files of 1 to 12 megapixels (4:3): 24 distinct pictures, each under several names,
// since writing 200 large images would take longer than importing them.
QTemporaryDir& imageFolder() {
  static QTemporaryDir folder;
  static bool made = false;
  if (made) return folder;
  made = true;
  QStringList distinct;
  for (int i = 0; i < kDistinctImages; ++i) {
    const double megapixels = 1 + (i % 12);
    const int width = static_cast<int>(std::sqrt(megapixels * 1e6 * 4 / 3));
    const int height = width * 3 / 4;
    const bool cutOut = i % 4 == 3;
    const QString path =
        folder.filePath(QStringLiteral("source-%1.%2").arg(i).arg(cutOut ? "png" : "jpg"));
    paintedImage(i, width, height, cutOut).save(path, cutOut ? "PNG" : "JPEG", 90);
    distinct.push_back(path);
  }
  QDir().mkpath(folder.filePath("Import"));
  for (int i = 0; i < kImageCount; ++i) {
    const QString source = distinct[i % kDistinctImages];
    QFile::copy(source,
                folder.filePath(
                    QStringLiteral("Import/image-%1.%2").arg(i).arg(QFileInfo(source).suffix())));
  }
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

double secondsOf(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1e9;
}

// Importing the folder until every sticker is listed and traced. The counters give each
// step's own time when run alone on one thread over the same files, and its share of the
// three; the import overlaps them (storing on the background pool, tracing on the tracer),
// so the wall time is less than their sum.
void BM_ImportFolderOfPhotos(benchmark::State& bench) {
  const QString folder = imageFolder().filePath("Import");
  QTemporaryDir data;
  const QByteArray previousData = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  UserDefaults defaults(data.filePath("defaults.json"));
  KnownPrinterStore knownPrinters(defaults);

  double total = 0;
  std::size_t stickers = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    QDir(applicationDataDirectory()).removeRecursively();
    AppState state(AppState::Services{nullptr, &defaults, &knownPrinters, nullptr});
    LibraryManager manager;
    manager.setState(&state);
    bench.ResumeTiming();

    total += secondsOf([&] { runToEnd(manager.importFolder(folder, state)); });

    bench.PauseTiming();
    stickers = 0;
    state.library().forEachSticker(
        [&stickers](const Sticker& sticker) { stickers += sticker.cutLayers.empty() ? 0 : 1; });
    bench.ResumeTiming();
  }
  const double perRun = total / static_cast<double>(bench.iterations());

  // The steps alone, outside the timing.
  const QStringList sources = QDir(folder).entryList(QDir::Files);
  const QStringList stored = QDir(LibraryManager::libraryAssetsDirectory()).entryList(QDir::Files);
  const double hashing = secondsOf([&] {
    for (const QString& name : sources) LibraryManager::fileSHA256Hex(folder + "/" + name);
  });
  std::vector<QImage> decoded;
  const double decoding = secondsOf([&] {
    for (const QString& name : sources) LibraryManager::downsampledImageData(folder + "/" + name);
    for (const QString& name : stored) {
      if (auto image =
              AutoTracer::loadImage(LibraryManager::libraryAssetsDirectory() + "/" + name)) {
        decoded.push_back(std::move(*image));
      }
    }
  });
  const double tracing = secondsOf([&] {
    for (const QImage& image : decoded) {
      if (const auto mask = AutoTracer::foregroundMask(image, AutoTracer::kImportMaskThreshold)) {
        AutoTracer::contourPath(*mask, AutoTracer::kImportMaximumImageDimension,
                                AutoTracer::kImportMinimumArea, AutoTracer::kImportRelativeArea);
      }
    }
  });
  bench.counters["seconds"] = perRun;
  bench.counters["traced_stickers"] = static_cast<double>(stickers);
  const double steps = decoding + hashing + tracing;
  bench.counters["decoding_s"] = decoding;
  bench.counters["hashing_s"] = hashing;
  bench.counters["tracing_s"] = tracing;
  bench.counters["share_decoding"] = decoding / steps;
  bench.counters["share_hashing"] = hashing / steps;
  bench.counters["share_tracing"] = tracing / steps;
  QDir(applicationDataDirectory()).removeRecursively();
  if (previousData.isEmpty()) {
    qunsetenv("XDG_DATA_HOME");
  } else {
    qputenv("XDG_DATA_HOME", previousData);
  }
}
BENCHMARK(BM_ImportFolderOfPhotos)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace
}  // namespace glimra
