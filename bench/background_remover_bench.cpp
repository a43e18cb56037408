#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>

#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>

#include "geometry/auto_tracer.h"
#include "geometry/background_filler.h"
#include "geometry/background_remover.h"

namespace glimra {
namespace {

// A real photo (a cup on a wooden table, from python3-skimage) enlarged to twelve megapixels,
// as a camera's JPEG.
QString twelveMegapixelPhoto(const QTemporaryDir& folder) {
  const QImage photo("/usr/lib/python3/dist-packages/skimage/data/coffee.png");
  const QString path = folder.filePath("coffee-12mp.jpg");
  photo.scaled(4243, 2828, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(path, "JPEG", 92);
  return path;
}

QCoro::Task<void> removeBackground(QString source, QString output, QEventLoop& loop, bool& failed) {
  try {
    co_await BackgroundRemover::removeBackground(std::move(source), std::move(output));
  } catch (const std::exception&) {
    failed = true;
  }
  loop.quit();
}

// Remove Background's whole road: read the photo, cut the subject out, write the PNG. The
// main thread sleeps in its event loop meanwhile, as the application's would.
void removeBackground12Megapixels(benchmark::State& state) {
  const QTemporaryDir folder;
  const QString source = twelveMegapixelPhoto(folder);
  const QString output = folder.filePath("out.png");
  for (auto _ : state) {
    QEventLoop loop;
    bool failed = false;
    removeBackground(source, output, loop, failed);
    loop.exec();
    if (failed) {
      state.SkipWithError("the photo did not go through");
      return;
    }
  }
}
BENCHMARK(removeBackground12Megapixels)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writing the cut-out: the PNG encoder's share of the road.
void writeCutOut12Megapixels(benchmark::State& state) {
  const QTemporaryDir folder;
  const QImage cut =
      BackgroundRemover::maskedImage(*AutoTracer::loadImage(twelveMegapixelPhoto(folder)));
  for (auto _ : state)
    benchmark::DoNotOptimize(writePNGFile(cut, folder.filePath("out.png"), PNGCompression::quick));
}
BENCHMARK(writeCutOut12Megapixels)->Unit(benchmark::kMillisecond)->UseRealTime();

// The segmentation alone, on the decoded photo.
void maskedImage12Megapixels(benchmark::State& state) {
  const QTemporaryDir folder;
  const auto image = AutoTracer::loadImage(twelveMegapixelPhoto(folder));
  for (auto _ : state) benchmark::DoNotOptimize(BackgroundRemover::maskedImage(*image));
}
BENCHMARK(maskedImage12Megapixels)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace glimra
