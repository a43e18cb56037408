// The knife path of traced stickers side by side with the clipping library it stands on: the
// library's own offset and union of the same flattened pieces is what a resolution may cost.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <clipper.hpp>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/auto_tracer.h"
#include "geometry/placement_cut_resolver.h"
#include "model/sheet_units.h"
#include "traced_outline.h"

namespace glimra {
namespace {

constexpr double kGrid = 1e5;  // integer steps per millimetre, as the knife path rounds

ClipperLib::Paths integerPieces(const CutPath& pieces, Size size) {
  ClipperLib::Paths paths;
  for (const std::vector<Point>& polyline :
       pieces.flattenedSubpaths(CutPath::kOutlineFlatteningTolerance)) {
    ClipperLib::Path& path = paths.emplace_back();
    path.reserve(polyline.size());
    for (const Point& p : polyline) {
      path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * size.width * kGrid)),
                        static_cast<ClipperLib::cInt>(std::llround(p.y * size.height * kGrid)));
    }
  }
  return paths;
}

// The pieces flattened as the offset flattens them, each grown by `distance` with mitred
// corners by an offsetter of its own, and the grown rings united in a second call.
std::size_t clipperPieceByPiece(const CutPath& pieces, double distance, Size size) {
  ClipperLib::Clipper clipper;
  for (const ClipperLib::Path& path : integerPieces(pieces, size)) {
    ClipperLib::ClipperOffset offsetter(4);
    offsetter.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths grown;
    offsetter.Execute(grown, distance * kGrid);
    clipper.AddPaths(grown, ClipperLib::ptSubject, true);
  }
  ClipperLib::PolyTree tree;
  clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return static_cast<std::size_t>(tree.Total());
}

// The same pieces handed to one offsetter, which grows them all and unites what it grew in
// the same pass: the least the library itself takes for a cut.
std::size_t clipperInOneCall(const CutPath& pieces, double distance, Size size) {
  ClipperLib::ClipperOffset offsetter(4);
  offsetter.AddPaths(integerPieces(pieces, size), ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
  ClipperLib::PolyTree tree;
  offsetter.Execute(tree, distance * kGrid);
  return static_cast<std::size_t>(tree.Total());
}

// A 70 mm sticker of 200 traced pieces cut at a 3 mm margin, which grows most of them into
// one another.
const CutPath& twoHundredPieces() {
  static const CutPath pieces = tracedPieces(20, 10, 120);
  return pieces;
}

// Shapes painted by `draw` in one colour with smooth edges on a transparent image of
// `width` x `height` pixels, traced as an import traces them.
template <class Draw>
CutPath tracedDrawing(int width, int height, Draw draw) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(40, 90, 200));
  draw(painter);
  painter.end();
  const auto mask = AutoTracer::foregroundMask(image, AutoTracer::kImportMaskThreshold);
  if (!mask) return CutPath{};
  return AutoTracer::contourPath(*mask, AutoTracer::kImportMaximumImageDimension,
                                 AutoTracer::kImportMinimumArea, AutoTracer::kImportRelativeArea);
}

// The same count of pieces drawn as a user draws them (round and rounded shapes of a few
// sizes, a few pixels to a few dozen apart) and traced as an import traces them: outlines as
// smooth as the trace makes them, rather than pixel wobble at every point.
const CutPath& twoHundredDrawnPieces() {
  static const CutPath pieces = tracedDrawing(1400, 700, [](QPainter& painter) {
    for (int row = 0; row < 10; ++row) {
      for (int column = 0; column < 20; ++column) {
        const QRectF cell(column * 70 + 4 + (row % 3) * 3, row * 70 + 4 + (column % 4) * 2,
                          44 + (column * 7 + row * 3) % 20, 44 + (column * 5 + row * 11) % 20);
        if ((column + row) % 2 == 0) {
          painter.drawEllipse(cell);
        } else {
          painter.drawRoundedRect(cell, 10, 10);
        }
      }
    }
  });
  return pieces;
}

// Each way of cutting a sticker of many pieces: `cut` of the pieces at the size, grown by the
// margin.
using PiecesCut = std::size_t (*)(const CutPath& pieces, double distance, Size size);

std::size_t knife(const CutPath& pieces, double distance, Size size) {
  const std::optional<CutPath> cut = pieces.offset(distance, size);
  return cut ? cut->subpaths.size() : 0;
}

void cutOf(benchmark::State& state, const CutPath& (*pieces)(), Size size, double margin,
           PiecesCut cut) {
  for (auto _ : state) benchmark::DoNotOptimize(cut(pieces(), margin, size));
  state.counters["pieces"] = static_cast<double>(pieces().subpaths.size());
}
// Every way on both stickers at the default 3 mm margin, named as the way of the sticker
// (knifeOf200Pieces and so on), at 1.5 mm, where fewer pieces grow into one another and more
// come near (knifeOf200PiecesAt1.5mm), and shrunk by 1.5 mm, where each piece is cut inside
// itself (knifeOf200PiecesAtMinus1.5mm).
const bool cutsRegistered = [] {
  struct Way {
    const char* name;
    PiecesCut cut;
  };
  struct Pieces {
    const char* name;
    const CutPath& (*pieces)();
    Size size;
  };
  struct Margin {
    const char* suffix;
    double millimetres;
  };
  const Way ways[] = {{"knife", knife},
                      {"clipperPieceByPiece", clipperPieceByPiece},
                      {"clipperInOneCall", clipperInOneCall}};
  const Pieces stickers[] = {{"200Pieces", twoHundredPieces, {70, 70}},
                             {"200DrawnPieces", twoHundredDrawnPieces, {70, 35}}};
  const Margin margins[] = {{"", 3}, {"At1.5mm", 1.5}, {"AtMinus1.5mm", -1.5}};
  for (const Margin& margin : margins) {
    for (const Pieces& sticker : stickers) {
      for (const Way& way : ways) {
        const std::string name = std::string(way.name) + "Of" + sticker.name + margin.suffix;
        benchmark::RegisterBenchmark(name.c_str(), cutOf, sticker.pieces, sticker.size,
                                     margin.millimetres, way.cut)
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  return true;
}();

// A sticker of eight traced pieces placed 200 times, each at its own size, as a sheet is
// first drawn: every placement's cut is resolved afresh.
Sticker eightPieceSticker() {
  StickerCutLayer layer;
  layer.id = Uuid::random();
  layer.name = "Cut 1";
  layer.kind = StickerCutLayer::Kind::imageTrace;
  layer.cutMarginMM = 1.5;
  layer.path = tracedPieces(4, 2, 150);
  Sticker sticker;
  sticker.id = Uuid::random();
  sticker.cutLayers = {layer};
  return sticker;
}

std::vector<Placement> ownSizes(const Sticker& sticker) {
  std::vector<Placement> placements;
  for (int i = 0; i < 200; ++i) {
    Placement p;
    p.id = Uuid::random();
    p.stickerID = sticker.id;
    p.size = {150.0 + i, 75.0 + i / 2.0};  // about 40 to 93 mm wide
    p.position = {100.0 + i % 10 * 200, 100.0 + i / 10 * 120};
    placements.push_back(p);
  }
  return placements;
}

// With the corner radius in tenths of a millimetre: every point of these outlines is a corner.
void knifeOfASheetOfOwnSizes(benchmark::State& state) {
  Sticker sticker = eightPieceSticker();
  sticker.cutLayers[0].cornerRadiusMM = static_cast<double>(state.range(0)) / 10;
  for (auto _ : state) {
    state.PauseTiming();
    // Nothing of an earlier round is found in the store.
    sticker.cutLayers[0].cutMarginMM += 0.001;
    const std::vector<Placement> placements = ownSizes(sticker);
    state.ResumeTiming();
    for (const Placement& p : placements) {
      benchmark::DoNotOptimize(PlacementCutResolver::resolvedCuts(p, sticker));
    }
  }
}
BENCHMARK(knifeOfASheetOfOwnSizes)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond);

void clipperOfASheetOfOwnSizes(benchmark::State& state, PiecesCut cut) {
  const Sticker sticker = eightPieceSticker();
  const std::vector<Placement> placements = ownSizes(sticker);
  for (auto _ : state) {
    for (const Placement& p : placements) {
      benchmark::DoNotOptimize(cut(sticker.cutLayers[0].path, 1.5, p.sizeMM()));
    }
  }
}
BENCHMARK_CAPTURE(clipperOfASheetOfOwnSizes, pieceByPiece, clipperPieceByPiece)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clipperOfASheetOfOwnSizes, inOneCall, clipperInOneCall)
    ->Unit(benchmark::kMillisecond);

// Fifty pieces drawn with corners (round and rounded shapes, triangles, L shapes, a few pixels
// to a few dozen apart), traced as an import traces them: most of their convex corners are
// rounded before the margin.
const CutPath& fiftyCorneredPieces() {
  static const CutPath pieces = tracedDrawing(1000, 500, [](QPainter& painter) {
    for (int row = 0; row < 5; ++row) {
      for (int column = 0; column < 10; ++column) {
        const QRectF cell(column * 100 + 8 + (row % 3) * 3, row * 100 + 8 + (column % 4) * 2,
                          60 + (column * 7 + row * 3) % 25, 60 + (column * 5 + row * 11) % 25);
        const double x = cell.left() + cell.width() * 0.4;
        const double y = cell.top() + cell.height() * 0.6;
        switch ((column + row) % 4) {
          case 0:
            painter.drawEllipse(cell);
            break;
          case 1:
            painter.drawRoundedRect(cell, 8, 8);
            break;
          case 2:
            painter.drawPolygon(QPolygonF{
                {cell.bottomLeft(), QPointF(cell.center().x(), cell.top()), cell.bottomRight()}});
            break;
          default:
            painter.drawPolygon(
                QPolygonF{{cell.topLeft(), QPointF(x, cell.top()), QPointF(x, y),
                           QPointF(cell.right(), y), cell.bottomRight(), cell.bottomLeft()}});
        }
      }
    }
  });
  return pieces;
}

// One 70 x 35 mm placement of those pieces resolved afresh, round after round.
void resolveCorneredPiecesAt(benchmark::State& state, double margin, double radius) {
  StickerCutLayer layer;
  layer.id = Uuid::random();
  layer.name = "Cut 1";
  layer.kind = StickerCutLayer::Kind::imageTrace;
  layer.cutMarginMM = margin;
  layer.cornerRadiusMM = radius;
  layer.path = fiftyCorneredPieces();
  Sticker sticker;
  sticker.id = Uuid::random();
  sticker.cutLayers = {layer};
  Placement placement;
  placement.id = Uuid::random();
  placement.stickerID = sticker.id;
  placement.size = {70 * kSheetPointsPerMM, 35 * kSheetPointsPerMM};
  std::size_t nodes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Nothing of an earlier round is found in the store, which holds sizes exactly.
    placement.size.width += 1e-6;
    state.ResumeTiming();
    const std::vector<ResolvedPlacementCut> cuts =
        PlacementCutResolver::resolvedCuts(placement, sticker);
    nodes = cuts.empty() ? 0 : cuts.front().path.nodeCount();
  }
  state.counters["pieces"] = static_cast<double>(fiftyCorneredPieces().subpaths.size());
  state.counters["cutNodes"] = static_cast<double>(nodes);
}

// At a 1.5 mm margin, with the corner radius in tenths of a millimetre: a rounded cut should
// cost about what the plain one does, and have not many more nodes.
void resolveCorneredPieces(benchmark::State& state) {
  resolveCorneredPiecesAt(state, 1.5, static_cast<double>(state.range(0)) / 10);
}
BENCHMARK(resolveCorneredPieces)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond);

// The same at no margin, as an imported drawing is cut: rounding, and looking whether an arc
// runs across the ink, should cost little beside the plain outline.
void resolveCorneredPiecesAtNoMargin(benchmark::State& state) {
  resolveCorneredPiecesAt(state, 0, static_cast<double>(state.range(0)) / 10);
}
BENCHMARK(resolveCorneredPiecesAtNoMargin)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra
