#include <benchmark/benchmark.h>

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

// Remove Background's whole road: read the photo, cut the subject out, write the PNG.
void removeBackground12Megapixels(benchmark::State& state) {
  const QTemporaryDir folder;
  const QString source = twelveMegapixelPhoto(folder);
  const QString output = folder.filePath("out.png");
  for (auto _ : state) {
    const auto image = AutoTracer::loadImage(source);
    if (!image || !writePNGFile(BackgroundRemover::maskedImage(*image), output)) {
      state.SkipWithError("the photo did not go through");
      return;
    }
  }
}
BENCHMARK(removeBackground12Megapixels)->Unit(benchmark::kMillisecond)->UseRealTime();

// The segmentation alone, on the decoded photo.
void maskedImage12Megapixels(benchmark::State& state) {
  const QTemporaryDir folder;
  const auto image = AutoTracer::loadImage(twelveMegapixelPhoto(folder));
  for (auto _ : state) benchmark::DoNotOptimize(BackgroundRemover::maskedImage(*image));
}
BENCHMARK(maskedImage12Megapixels)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace glimra
