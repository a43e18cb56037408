/*
 * Times how long it takes to get a cut path from a 4000 x 3000 picture, first as one call and then
 * step by step. Each benchmark paints its picture and saves it in a temporary folder before the
 * timed loop, so drawing and encoding are not counted. Both pictures hold the same subject and
 * differ in ground, noise and file format. Benchmarks that run on both take the function that
 * makes the file as an argument. The mask and trace steps also prepare their input ahead of the
 * loop, so that just their own step is timed.
 */
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "geometry/auto_tracer.h"
#include "library/library_manager.h"

namespace glimra {
namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// The coordinates are absolute and fit the 4000 x 3000 canvas: the ellipse spans x 600 to 2800,
// the rectangle x 2300 to 3500, so they overlap and leave a margin on every side.
void paintSubject(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  QRadialGradient gradient(QPointF(2000, 1500), 1300);
  gradient.setColorAt(0, QColor(230, 80, 40));
  gradient.setColorAt(1, QColor(40, 60, 160));
  QPainterPath subject;
  subject.addEllipse(QPointF(1700, 1500), 1100, 1000);
  subject.addRoundedRect(QRectF(2300, 600, 1200, 1600), 200, 200);
  // With the default odd-even rule the overlap from x 2300 to 2800 would be left unpainted, a hole
  // in the subject.
  subject.setFillRule(Qt::WindingFill);
  painter.fillPath(subject, gradient);
}

// A cut-out sticker: artwork on a transparent ground, as a PNG.
QString cutOutPng(const QTemporaryDir& folder) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has uninitialised pixels, so the ground must be cleared before painting.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paintSubject(painter);
  painter.end();
  const QString path = folder.filePath("cut-out.png");
  image.save(path);
  return path;
}

// A photograph of a subject on a plain light ground: opaque, with sensor-like noise, as
// a JPEG.
QString opaquePhoto(const QTemporaryDir& folder) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(QColor(236, 234, 228));
  QPainter painter(&image);
  paintSubject(painter);
  painter.end();
  // The fixed seed gives the same noise in every run, which keeps timings comparable.
  QRandomGenerator random(7);
  for (int y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kWidth; ++x) {
      // bounded(9) gives 0 to 8, so the noise runs from -4 to 4. One value shifts all three
      // channels: at -4 the ground 236, 234, 228 becomes 232, 230, 224.
      const int noise = static_cast<int>(random.bounded(9)) - 4;
      const QRgb c = row[x];
      row[x] = qRgb(std::clamp(qRed(c) + noise, 0, 255), std::clamp(qGreen(c) + noise, 0, 255),
                    std::clamp(qBlue(c) + noise, 0, 255));
    }
  }
  const QString path = folder.filePath("photo.jpg");
  image.save(path, "JPEG", 90);
  return path;
}

// The import road: decode, mask, trace.
void importTrace(benchmark::State& state, QString (*makeFile)(const QTemporaryDir&)) {
  // The folder deletes its files when destroyed, so it has to outlive the loop that reads them.
  const QTemporaryDir folder;
  const QString path = makeFile(folder);
  std::size_t subpaths = 0;
  for (auto _ : state) {
    const CutPath traced = LibraryManager::standardImageTrace(path);
    subpaths = traced.subpaths.size();
    benchmark::DoNotOptimize(traced);
  }
  state.counters["subpaths"] = static_cast<double>(subpaths);
}
BENCHMARK_CAPTURE(importTrace, rgba_png_4000x3000, &cutOutPng)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importTrace, opaque_photo_4000x3000, &opaquePhoto)->Unit(benchmark::kMillisecond);

// The steps apart, to see where the time goes. Decoding: the whole file (a PNG has no
// cheaper way, so this is the floor of its import), and the decode for tracing (a JPEG at
// the eighths that still cover the tracing size).
void decodeStep(benchmark::State& state, QString (*makeFile)(const QTemporaryDir&)) {
  const QTemporaryDir folder;
  const QString path = makeFile(folder);
  for (auto _ : state) benchmark::DoNotOptimize(AutoTracer::loadImage(path));
}
BENCHMARK_CAPTURE(decodeStep, rgba_png_4000x3000, &cutOutPng)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeStep, opaque_photo_4000x3000, &opaquePhoto)->Unit(benchmark::kMillisecond);

void decodeForTracingStep(benchmark::State& state) {
  const QTemporaryDir folder;
  const QString path = opaquePhoto(folder);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        AutoTracer::loadImageForTracing(path, AutoTracer::kImportMaximumImageDimension));
  }
}
BENCHMARK(decodeForTracingStep)->Unit(benchmark::kMillisecond);

void maskStep(benchmark::State& state, QString (*makeFile)(const QTemporaryDir&)) {
  const QTemporaryDir folder;
  const auto image =
      AutoTracer::loadImageForTracing(makeFile(folder), AutoTracer::kImportMaximumImageDimension);
  for (auto _ : state) {
    benchmark::DoNotOptimize(AutoTracer::foregroundMask(*image, AutoTracer::kImportMaskThreshold));
  }
}
BENCHMARK_CAPTURE(maskStep, rgba_png_4000x3000, &cutOutPng)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(maskStep, opaque_photo_4000x3000, &opaquePhoto)->Unit(benchmark::kMillisecond);

void traceStep(benchmark::State& state) {
  const QTemporaryDir folder;
  // The mask comes from the whole decoded cut-out, not from loadImageForTracing as in maskStep.
  const auto mask = AutoTracer::foregroundMask(*AutoTracer::loadImage(cutOutPng(folder)),
                                               AutoTracer::kImportMaskThreshold);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        AutoTracer::contourPath(*mask, AutoTracer::kImportMaximumImageDimension,
                                AutoTracer::kImportMinimumArea, AutoTracer::kImportRelativeArea));
  }
}
BENCHMARK(traceStep)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra
