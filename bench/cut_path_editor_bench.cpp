#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>

#include "canvas_mouse.h"
#include "geometry/deferred_cut_resolver.h"
#include "library/library_manager.h"
#include "model/sheet_units.h"
#include "model/sticker_group.h"
#include "paint_counter.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "support/clip_art.h"
#include "support/virtual_clock.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/cut_path_editor_hits.h"

namespace glimra {
namespace {

// A wobbly round outline of `count` smooth nodes, as tracing gives.
CutPath roundOutline(int count) {
  std::vector<Point> points;
  for (int n = 0; n < count; ++n) {
    const double a = 2 * std::numbers::pi * n / count;
    const double r = 0.42 + 0.04 * std::sin(5 * a) + 0.004 * std::sin(71 * a);
    points.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
  }
  return CutPath{Subpath::smoothBezier(points)};
}

Placement bigPlacement() {
  Placement placement;
  placement.position = {400, 400};
  placement.size = {600, 600};
  placement.rotation = 0.3;
  return placement;
}

// The pointer hovering over a 3000-node path, away from every node: every rule is tried.
void BM_PathEditorHoverOn3000Nodes(benchmark::State& state) {
  const CutPath path = roundOutline(3000);
  const Placement placement = bigPlacement();
  const std::set<NodeID> selected{NodeID{0, 10}};
  const Point pointer{400, 420};
  for (auto _ : state) {
    const CutPathEditorHits hits{placement, path, 1};
    benchmark::DoNotOptimize(hits.hitTest(pointer, selected));
    benchmark::DoNotOptimize(hits.nearestNode(pointer));
  }
}
BENCHMARK(BM_PathEditorHoverOn3000Nodes)->Unit(benchmark::kMicrosecond);

// A click just beside a 3000-node path, between two nodes. Zoomed in so far that its segments
// are about 50 screen points long: only then is a click out of reach of every node and handle.
void BM_PathEditorInsertionSearchOn3000Nodes(benchmark::State& state) {
  constexpr double kZoom = 100;
  const CutPath path = roundOutline(3000);
  const Placement placement = bigPlacement();
  const CubicSegment segment = path.subpaths[0].segment(1500);
  const Point a = placement.sheetPoint(segment.start);
  const Point b = placement.sheetPoint(segment.end);
  const Point along = (b - a) / length(b - a);
  const Point beside = (a + b) * 0.5 + Point{-along.y, along.x} * (3 / kZoom);
  for (auto _ : state) {
    const CutPathEditorHits hits{placement, path, kZoom};
    const auto found = hits.insertionAt(beside);
    if (!found) state.SkipWithError("nothing to insert");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_PathEditorInsertionSearchOn3000Nodes)->Unit(benchmark::kMicrosecond);

// One frame of a node drag on a sticker placed 20 times (a 600-node outline with a cut
// margin), shown on a 1440 x 900 canvas in its window: the move of the node, then one turn of
// the event loop, in which the canvas repaints into the window what the move changed. With
// peel tabs, the outline is a perforation and every placement has a tab along it, which
// follows the path on all 20.
void dragFrameOf(benchmark::State& state, const CutPath& path, int count, Size size,
                 double marginMM, bool peelTabs) {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  AppState app{AppState::Services{nullptr, &defaults, &knownPrinters}};
  testing::VirtualClock clock;

  Sticker sticker;
  sticker.id = Uuid::random();
  sticker.name = "Sticker";
  StickerCutLayer layer;
  layer.id = Uuid::random();
  layer.path = path;
  layer.cutMarginMM = marginMM;
  layer.perfCut = peelTabs;
  sticker.cutLayers.push_back(layer);
  app.updateLibrary([&](std::vector<StickerGroup>& library) {
    library.push_back(StickerGroup{Uuid::random(), "Local"});
    library.front().stickers.push_back(sticker);
  });
  std::vector<Placement> placements;
  for (int i = 0; i < count; ++i) {
    Placement placement;
    placement.id = Uuid::random();
    placement.stickerID = sticker.id;
    placement.position = {60.0 + (i % 5) * 110, 60.0 + (i / 5) * 110};
    if (count == 1) placement.position = {size.width / 2 + 10, size.height / 2 + 10};
    placement.size = size;
    if (peelTabs) placement.peelTab = PeelTab{};
    placements.push_back(placement);
  }
  app.setPlacements(placements);
  const Placement& edited = placements[std::min<std::size_t>(6, placements.size() - 1)];
  app.beginPathEditing(sticker.id, edited.id);

  LibraryManager library;
  UndoManager undo;
  // Cuts answered at once, as the window's pool would once they have landed.
  DeferredCutResolver cuts(nullptr);
  CanvasWidget canvas({app, library, undo, cuts}, nullptr, clock);
  canvas.resize(1440, 900);
  canvas.show();
  for (int i = 0; i < 20 && canvas.isViewMoving(); ++i) {
    clock.advance(std::chrono::milliseconds(100));
    QApplication::processEvents();
  }
  // The dot grid behind the sheet stops moving 30 s after the canvas shows; its own frames
  // are not the drag's.
  clock.advance(std::chrono::seconds(31));
  QApplication::processEvents();
  PaintCounter counter;
  canvas.installEventFilter(&counter);
  const auto send = [&canvas](QEvent::Type type, Point at) { sendCanvasMouse(canvas, type, at); };
  const std::vector<CutNode>& nodes = layer.path.subpaths[0].nodes;
  const Point node = edited.sheetPoint(nodes[std::min<std::size_t>(150, nodes.size() - 1)].point);
  send(QEvent::MouseButtonPress, node);
  QApplication::processEvents();
  const int paintsBefore = counter.paints;
  double step = 0;
  for (auto _ : state) {
    step = step > 20 ? 0 : step + 1.3;
    send(QEvent::MouseMove, node + Point{step, 0.6 * step});
    QApplication::processEvents();
  }
  if (!canvas.interaction().fields().pathDragTarget) state.SkipWithError("the drag did not start");
  if (counter.paints - paintsBefore < state.iterations()) {
    state.SkipWithError("a frame was not painted");
  }
  send(QEvent::MouseButtonRelease, node);
}

void BM_PathEditorNodeDragFrameOf20Placements(benchmark::State& state) {
  dragFrameOf(state, roundOutline(600), 20, {100, 100}, 1.5, false);
}
BENCHMARK(BM_PathEditorNodeDragFrameOf20Placements)->Unit(benchmark::kMillisecond);

void BM_PathEditorNodeDragFrameOf20PlacementsWithPeelTabs(benchmark::State& state) {
  dragFrameOf(state, roundOutline(600), 20, {100, 100}, 1.5, true);
}
BENCHMARK(BM_PathEditorNodeDragFrameOf20PlacementsWithPeelTabs)->Unit(benchmark::kMillisecond);

// The same on one placement of the forklift (1,022 shapes, 4,155 nodes), 100 mm wide at its
// default margin of 0: every shape's outline, node and handle is drawn by the editor.
void BM_PathEditorNodeDragFrameOfDetailedDrawing(benchmark::State& state) {
  const std::optional<QByteArray> svg =
      testing::stampSVG(QStringLiteral("vehicles/construction/cartoon/forklift"));
  const auto drawing = svg ? testing::importedDrawing(*svg, 100) : std::nullopt;
  if (!drawing) {
    state.SkipWithError("tuxpaint-stamps-default is not installed");
    return;
  }
  dragFrameOf(
      state, drawing->shapes, 1,
      {drawing->sizeMM.width * kSheetPointsPerMM, drawing->sizeMM.height * kSheetPointsPerMM}, 0,
      false);
}
BENCHMARK(BM_PathEditorNodeDragFrameOfDetailedDrawing)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra
