#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "model/cut_path.h"
#include "model/placement.h"
#include "model/sheet_settings.h"
#include "model/sticker.h"
#include "phone_photo.h"
#include "render/cut_svg.h"
#include "render/plt_encoder.h"
#include "render/print_jpeg.h"
#include "support/geometry_test_support.h"

namespace glimra {
namespace {

constexpr int kStickers = 30;

// Thirty round photo stickers on a 4 x 7 in sheet, five across and six down, each cropped to
// its perforated outline with a peel tab: everything the print JPEG draws.
struct PhotoSheet {
  QTemporaryDir folder;
  std::unordered_map<Uuid, Sticker> stickers;
  std::vector<Placement> placements;

  PhotoSheet() {
    for (int i = 0; i < kStickers; ++i) {
      Sticker sticker = photoSticker(folder, i);
      sticker.cutLayers.front().perfCut = true;
      Placement placement;
      placement.id = Uuid::random();
      placement.stickerID = sticker.id;
      placement.position = {48.0 + 72 * (i % 5), 64.0 + 104 * (i / 5)};
      placement.size = {64, 64};
      placement.rotation = 0.1 * i;
      placement.peelTab = PeelTab{};
      placement.peelTab->radiusMM = 2;
      placements.push_back(placement);
      stickers.emplace(sticker.id, std::move(sticker));
    }
  }
};

void BM_PhotoSheetToPrintJPEG(benchmark::State& state) {
  static const PhotoSheet sheet;
  for (auto _ : state) {
    const auto jpeg = PrintJobRenderer::renderSheetJPEG(sheet.placements, sheet.stickers,
                                                        SheetSettings{}, {}, "#F4F1EA");
    if (!jpeg) state.SkipWithError("no JPEG");
    benchmark::DoNotOptimize(jpeg);
  }
}
BENCHMARK(BM_PhotoSheetToPrintJPEG)->Unit(benchmark::kMillisecond);

// Thirty drawings (SVG) on a 4 x 7 in sheet, five across and six down, each a frame, a comb
// of 0.3 mm strokes and rings as a cutting-machine user brings them, drawn at 300 dots per
// inch of their placement rather than stretched from their stated size.
struct DrawingSheet {
  QTemporaryDir folder;
  std::unordered_map<Uuid, Sticker> stickers;
  std::vector<Placement> placements;

  DrawingSheet() {
    QString svg = QStringLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="17mm" height="17mm" viewBox="0 0 17 17">)"
        R"(<rect x="0.5" y="0.5" width="16" height="16" fill="none" stroke="#000" stroke-width="0.3"/>)");
    for (int i = 0; i < 20; ++i) {
      svg += QStringLiteral(
                 R"(<line x1="%1" y1="2" x2="%1" y2="8" stroke="#123" stroke-width="0.3"/>)")
                 .arg(2 + 0.65 * i);
    }
    for (int i = 1; i <= 6; ++i) {
      svg +=
          QStringLiteral(
              R"(<circle cx="8.5" cy="12" r="%1" fill="none" stroke="#c30" stroke-width="0.3"/>)")
              .arg(0.6 * i);
    }
    svg += QStringLiteral("</svg>");
    for (int i = 0; i < kStickers; ++i) {
      const QString path = folder.filePath(QStringLiteral("drawing-%1.svg").arg(i));
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly) || file.write(svg.toUtf8()) < 0) continue;
      Sticker sticker;
      sticker.id = Uuid::random();
      sticker.fileURL = path.toStdString();
      Placement placement;
      placement.id = Uuid::random();
      placement.stickerID = sticker.id;
      placement.position = {48.0 + 72 * (i % 5), 64.0 + 104 * (i / 5)};
      placement.size = {64, 64};
      placements.push_back(placement);
      stickers.emplace(sticker.id, std::move(sticker));
    }
  }
};

void BM_DrawingSheetToPrintJPEG(benchmark::State& state) {
  static const DrawingSheet sheet;
  for (auto _ : state) {
    const auto jpeg = PrintJobRenderer::renderSheetJPEG(sheet.placements, sheet.stickers,
                                                        SheetSettings{}, {}, {});
    if (!jpeg) state.SkipWithError("no JPEG");
    benchmark::DoNotOptimize(jpeg);
  }
}
BENCHMARK(BM_DrawingSheetToPrintJPEG)->Unit(benchmark::kMillisecond);

// A sticker of random colour noise over the whole sheet: no quality compresses it until
// the last rung of the ladder, so every quality is tried.
void BM_NoiseSheetWalksTheQualityLadder(benchmark::State& state) {
  static const QTemporaryDir folder;
  static const std::unordered_map<Uuid, Sticker> stickers = [] {
    QImage noise(1200, 2100, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < noise.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
      for (int x = 0; x < noise.width(); ++x) line[x] = random.generate() | 0xFF000000u;
    }
    const QString path = folder.filePath("noise.png");
    noise.save(path);
    Sticker sticker;
    sticker.id = Uuid::random();
    sticker.fileURL = path.toStdString();
    return std::unordered_map<Uuid, Sticker>{{sticker.id, sticker}};
  }();
  Placement whole;
  whole.stickerID = stickers.begin()->first;
  whole.position = {192, 336};
  whole.size = {384, 672};
  for (auto _ : state) {
    const auto jpeg = PrintJobRenderer::renderSheetJPEG({whole}, stickers, SheetSettings{}, {}, {});
    benchmark::DoNotOptimize(jpeg);
  }
}
BENCHMARK(BM_NoiseSheetWalksTheQualityLadder)->Unit(benchmark::kMillisecond);

// The cut SVG of 100 traced outlines (300 nodes each, as tracing gives) turned into the
// cutter's stream; half are perforated.
void BM_PLTEncodeOf100TracedOutlines(benchmark::State& state) {
  static const QByteArray svg = [] {
    std::unordered_map<Uuid, Sticker> stickers;
    std::vector<Placement> placements;
    for (int i = 0; i < 100; ++i) {
      std::vector<Point> points;
      for (int n = 0; n < 300; ++n) {
        const double a = 2 * std::numbers::pi * n / 300;
        const double r = 0.4 + 0.05 * std::sin(3 * a + i) + 0.003 * std::sin(61 * a);
        points.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
      }
      Sticker sticker;
      sticker.id = Uuid::random();
      StickerCutLayer layer;
      layer.id = Uuid::random();
      layer.path = CutPath{Subpath::smoothBezier(points)};
      layer.perfCut = i % 2 == 1;
      sticker.cutLayers = {layer};
      Placement placement;
      placement.stickerID = sticker.id;
      placement.position = {24.0 + 36 * (i % 10), 24.0 + 60 * (i / 10)};
      placement.size = {34, 34};
      placements.push_back(placement);
      stickers.emplace(sticker.id, std::move(sticker));
    }
    return *PrintJobRenderer::cutSVG(placements, stickers, SheetSettings{});
  }();
  for (auto _ : state) {
    benchmark::DoNotOptimize(PLTEncoder::encode(svg, 42, 60, 4, 0.8));
  }
}
BENCHMARK(BM_PLTEncodeOf100TracedOutlines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra
