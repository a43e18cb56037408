// A layout handed to the running application as a second launch hands it over, in the real main
// window under a virtual X server (glimra_open_probe): the most processor time the window's
// thread spent on one event, and its peak memory, from the hand-over until the layout stands on
// the sheet with every cut landed and every picture drawn. The window's thread is meant to spend
// at most about 50 ms on any event whatever the layout's size, and the open to hold each image's
// text once.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "model/sheet_units.h"
#include "photo_layouts.h"
#include "support/clip_art.h"
#include "xvfb_probe.h"

namespace glimra {
namespace {

// The probe's figures, as it prints them on one line.
struct OpenFigures {
  double longestEventMs = 0;
  double longestGapMs = 0;
  double windowCpuMs = 0;
  double peakMB = 0;
  double settledSeconds = 0;
  std::optional<double> zoomLongestEventMs;
  double zoomLongestGapMs = 0;
  double zoomWindowCpuMs = 0;
  double zoomPeakMB = 0;
};

std::optional<OpenFigures> openInTheWindow(benchmark::State& run, const QString& layout,
                                           bool zoom) {
  QStringList arguments{layout};
  if (zoom) arguments << QStringLiteral("zoom");
  const std::optional<QByteArray> printed =
      runProbeUnderXvfb(run, QStringLiteral("glimra_open_probe"), arguments, 300000);
  if (!printed) return std::nullopt;
  // The application logs to the same output: the figures are its last line.
  const QList<QByteArray> figures = printed->trimmed().split('\n').last().split(' ');
  if (figures.size() < 5) {
    run.SkipWithError("the probe printed no figures");
    return std::nullopt;
  }
  OpenFigures open{figures[0].toDouble(), figures[1].toDouble(), figures[2].toDouble(),
                   figures[3].toDouble(), figures[4].toDouble()};
  if (figures.size() >= 9) {
    open.zoomLongestEventMs = figures[5].toDouble();
    open.zoomLongestGapMs = figures[6].toDouble();
    open.zoomWindowCpuMs = figures[7].toDouble();
    open.zoomPeakMB = figures[8].toDouble();
  }
  return open;
}

void report(benchmark::State& run, const OpenFigures& open, const QString& layout) {
  run.counters["file_MB"] = static_cast<double>(QFileInfo(layout).size()) / (1 << 20);
  run.counters["longest_event_ms"] = open.longestEventMs;
  run.counters["longest_gap_ms"] = open.longestGapMs;
  run.counters["window_cpu_ms"] = open.windowCpuMs;
  run.counters["peak_MB"] = open.peakMB;
  run.counters["settled_s"] = open.settledSeconds;
  if (!open.zoomLongestEventMs) return;
  run.counters["zoom_longest_event_ms"] = *open.zoomLongestEventMs;
  run.counters["zoom_longest_gap_ms"] = open.zoomLongestGapMs;
  run.counters["zoom_window_cpu_ms"] = open.zoomWindowCpuMs;
  run.counters["zoom_peak_MB"] = open.zoomPeakMB;
}

// A layout of photos written once into a folder of its own.
struct SavedLayout {
  QTemporaryDir folder;
  QString path = folder.filePath("layout.glimra");
  explicit SavedLayout(const SessionDocument& document) { document.write(path); }
};

// 280 photos of about 300 kB, one placement each: some 80 MB, a sheet of phone photos.
const SavedLayout& phonePhotosLayout() {
  static const SavedLayout layout([] {
    std::vector<QByteArray> distinct;
    for (int i = 0; i < 8; ++i) distinct.push_back(photoJPEG(i));
    std::vector<QByteArray> photos;
    for (int i = 0; i < 280; ++i) photos.push_back(distinct[static_cast<std::size_t>(i % 8)]);
    return photoLayout(photos, "jpg", 20, {36, 27});
  }());
  return layout;
}

// 36 photos of 21 MB that barely compress, one placement each: about 1 GB.
const SavedLayout& gigabyteLayout() {
  static const SavedLayout layout(
      photoLayout(std::vector<QByteArray>(36, noisyPhotoPNG()), "png", 6, {60, 60}));
  return layout;
}

// The layouts of photos: with the argument 0 the 80 MB one, with 1 the gigabyte one, which runs
// only with GLIMRA_BENCH_GIGABYTE set (it writes a gigabyte to the temporary folder, and its
// open decodes 36 photos of 5 million pixels).
void BM_OpenPhotoLayoutInTheWindow(benchmark::State& run) {
  const bool gigabyte = run.range(0) != 0;
  if (gigabyte && qEnvironmentVariableIsEmpty("GLIMRA_BENCH_GIGABYTE")) {
    run.SkipWithError("set GLIMRA_BENCH_GIGABYTE=1 to open a layout of a gigabyte");
    return;
  }
  const SavedLayout& layout = gigabyte ? gigabyteLayout() : phonePhotosLayout();
  for (auto _ : run) {
    const std::optional<OpenFigures> open = openInTheWindow(run, layout.path, false);
    if (!open) return;
    report(run, *open, layout.path);
  }
}
BENCHMARK(BM_OpenPhotoLayoutInTheWindow)
    ->ArgNames({"gigabyte"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// 24 placements of the clip-art cake of hundreds of shapes, 210 to 233 mm wide, at a margin of
// 3 mm: each size a knife of its own that takes the cut workers seconds. Opened, then zoomed in
// to 400 % at the first cake and back out.
void BM_OpenDetailedCutsLayoutInTheWindow(benchmark::State& run) {
  const std::optional<QByteArray> svg = testing::stampSVG("food/dessert/cartoon/pink_cake");
  const std::optional<testing::ImportedDrawing> drawing =
      svg ? testing::importedDrawing(*svg, 210) : std::nullopt;
  if (!drawing) {
    run.SkipWithError("tuxpaint-stamps-default is not installed");
    return;
  }
  SessionDocument document;
  document.documentID = Uuid::random();
  document.settings = SheetSettings::makeDefault();
  SessionStickerAsset cake;
  cake.id = Uuid::random();
  cake.name = "Cake";
  cake.imageFileExtension = "svg";
  cake.imageData = *svg;
  cake.cutLayers = std::vector<StickerCutLayer>{testing::drawingCutLayer(drawing->shapes, 3)};
  document.stickers.push_back(cake);
  for (int i = 0; i < 24; ++i) {
    const double widening = (210.0 + i) / 210.0;
    const Size size{drawing->sizeMM.width * widening * kSheetPointsPerMM,
                    drawing->sizeMM.height * widening * kSheetPointsPerMM};
    Placement placement;
    placement.id = Uuid::random();
    placement.stickerID = cake.id;
    placement.position = {size.width / 2 + 40.0 * (i % 6), size.height / 2 + 40.0 * (i / 6)};
    placement.size = size;
    document.placements.push_back(placement);
  }
  document.previewPNGData = photoJPEG(0);
  const SavedLayout layout(document);
  for (auto _ : run) {
    const std::optional<OpenFigures> open = openInTheWindow(run, layout.path, true);
    if (!open) return;
    report(run, *open, layout.path);
  }
}
BENCHMARK(BM_OpenDetailedCutsLayoutInTheWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace glimra
