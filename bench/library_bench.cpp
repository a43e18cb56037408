#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "geometry/auto_tracer.h"
#include "library/image_cache.h"

namespace glimra {
namespace {

// Drives one request of the cache to its end on the event loop.
std::optional<QImage> request(ImageCache& cache, const QString& path) {
  std::optional<std::optional<QImage>> result;
  [](QCoro::Task<std::optional<QImage>> running,
     std::optional<std::optional<QImage>>& into) -> QCoro::Task<void> {
    into = co_await std::move(running);
  }(cache.image(path), result);
  while (!result) QCoreApplication::processEvents();
  return *result;
}

QString writeSource(const QTemporaryDir& folder, int index, int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor::fromHsv(index % 360, 200, 220));
  const QString path = folder.filePath(QString::number(index) + ".png");
  image.save(path, "PNG", 100);
  return path;
}

// 500 different files through the cache: the entries kept, their counted cost and the bytes
// their pixels really hold. Sticker-sized sources (256 px) all fit; photos (1600 x 1200, each
// a 512 x 384 thumbnail) pass the 200 MiB cost limit first, which keeps the memory bound.
void BM_ImageCacheFiveHundredThumbnails(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = width * 3 / 4;
  QTemporaryDir folder;
  std::vector<QString> paths;
  for (int i = 0; i < 500; ++i) paths.push_back(writeSource(folder, i, width, height));

  std::unique_ptr<ImageCache> cache;
  for (auto _ : state) {
    cache = std::make_unique<ImageCache>();
    for (const QString& path : paths) benchmark::DoNotOptimize(request(*cache, path));
  }

  qint64 bytes = 0;
  for (const QString& path : paths) {
    if (!cache->entries().contains(ImageCache::cacheKey(path))) continue;
    if (const auto kept = request(*cache, path)) bytes += kept->sizeInBytes();
  }
  constexpr double mebibyte = 1024.0 * 1024.0;
  state.counters["entries"] = static_cast<double>(cache->entries().count());
  state.counters["cost_MiB"] = static_cast<double>(cache->entries().totalCost()) / mebibyte;
  state.counters["pixels_MiB"] = static_cast<double>(bytes) / mebibyte;
  if (cache->entries().totalCost() > ImageCache::kTotalCostLimit) {
    state.SkipWithError("the cache passed its cost limit");
  }
}
BENCHMARK(BM_ImageCacheFiveHundredThumbnails)
    ->Arg(256)
    ->Arg(1600)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A hit: the file's status read for its key and the lookup, answered without waiting.
void BM_ImageCacheHit(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = writeSource(folder, 1, 2000, 1500);
  ImageCache cache;
  if (!request(cache, path)) {
    state.SkipWithError("the source did not load");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(request(cache, path));
}
BENCHMARK(BM_ImageCacheHit)->Unit(benchmark::kMicrosecond);

// The first 120 drawings of the stamps Debian's tuxpaint-stamps-default installs, by path.
std::vector<QString> stampDrawings() {
  std::vector<QString> paths;
  QDirIterator found(QStringLiteral("/usr/share/tuxpaint/stamps"), {QStringLiteral("*.svg")},
                     QDir::Files, QDirIterator::Subdirectories);
  while (found.hasNext()) paths.push_back(found.next());
  std::sort(paths.begin(), paths.end());
  if (paths.size() > 120) paths.resize(120);
  return paths;
}

// Runs `draw` over the 120 drawings each iteration; the drawings a second are counted too.
template <class Draw>
void drawEveryStamp(benchmark::State& state, Draw draw) {
  const std::vector<QString> paths = stampDrawings();
  if (paths.size() < 120) {
    state.SkipWithError("tuxpaint-stamps-default is not installed");
    return;
  }
  for (auto _ : state) {
    for (const QString& path : paths) benchmark::DoNotOptimize(draw(path));
  }
  state.counters["drawings"] = benchmark::Counter(static_cast<double>(paths.size()),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

// A drawing's library thumbnail as the cache's worker makes it, 120 drawings a run, beside
// BM_DrawingsDrawnAt512: one drawing of each at the 512 pixels the cache keeps, which is what
// a thumbnail should cost.
void BM_DrawingThumbnails(benchmark::State& state) {
  drawEveryStamp(state, [](const QString& path) { return ImageCache::loadImage(path); });
}
BENCHMARK(BM_DrawingThumbnails)->Unit(benchmark::kMillisecond);

void BM_DrawingsDrawnAt512(benchmark::State& state) {
  drawEveryStamp(state, [](const QString& path) {
    return AutoTracer::drawVectorImage(path, ImageCache::kMaximumDimension);
  });
}
BENCHMARK(BM_DrawingsDrawnAt512)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra
