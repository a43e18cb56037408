#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <numbers>
#include <set>
#include <utility>

#include "canvas_mouse.h"
#include "geometry/deferred_cut_resolver.h"
#include "library/library_manager.h"
#include "model/sticker_group.h"
#include "paint_counter.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "state/canvas_view.h"
#include "support/virtual_clock.h"
#include "ui/canvas/canvas_snapping.h"
#include "ui/canvas/canvas_widget.h"
#include "xvfb_probe.h"

namespace glimra {
namespace {

constexpr int kStickers = 20;
constexpr int kPlacements = 200;
constexpr int kOutlineNodes = 600;

// Runs the event loop for a while.
void spin(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// A traced outline: a wobbly round shape of 600 smooth nodes.
CutPath tracedOutline(int seed) {
  std::vector<Point> points;
  for (int n = 0; n < kOutlineNodes; ++n) {
    const double a = 2 * std::numbers::pi * n / kOutlineNodes;
    const double r = 0.42 + 0.04 * std::sin(5 * a + seed) + 0.004 * std::sin(71 * a);
    points.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
  }
  return CutPath{Subpath::smoothBezier(points)};
}

// 200 placements of 20 traced stickers (600-node outlines with a cut margin, artwork cropped
// to the outline, a peel tab on each placement, every fifth one turned) on a 4 x 7 in sheet,
// shown on a 1440 x 900 canvas with the cut preview on.
struct TracedSheetCanvas {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  AppState state{AppState::Services{nullptr, &defaults, &knownPrinters}};
  testing::VirtualClock clock;
  LibraryManager library;
  UndoManager undo;
  DeferredCutResolver cuts{nullptr};  // answers at once
  std::unique_ptr<CanvasWidget> canvas;

  TracedSheetCanvas() {
    StickerGroup group{Uuid::random(), "Traced"};
    for (int i = 0; i < kStickers; ++i) {
      QImage art(512, 512, QImage::Format_ARGB32);
      art.fill(Qt::transparent);
      {
        QPainter painter(&art);
        painter.setBrush(QColor::fromHsv(i * 17 % 360, 200, 220));
        painter.drawEllipse(QRectF(20, 20, 472, 472));
      }
      const QString path = folder.filePath(QStringLiteral("art-%1.png").arg(i));
      art.save(path);
      Sticker sticker;
      sticker.id = Uuid::random();
      sticker.name = "Traced";
      sticker.fileURL = path.toStdString();
      StickerCutLayer layer;
      layer.id = Uuid::random();
      layer.name = "Outline";
      layer.path = tracedOutline(i);
      layer.perfCut = true;
      layer.cutMarginMM = 1.5;
      sticker.cutLayers = {layer};
      sticker.cropRasterToCutLine = true;
      group.stickers.push_back(sticker);
    }
    state.setLibrary({group});
    std::vector<Placement> placements;
    for (int i = 0; i < kPlacements; ++i) {
      Placement placement;
      placement.id = Uuid::random();
      placement.stickerID = group.stickers[i % kStickers].id;
      placement.position = {19.2 + 38.4 * (i % 10), 16.8 + 33.6 * (i / 10)};
      placement.size = {32, 30};
      placement.rotation = i % 5 == 0 ? 0.2 : 0;
      placement.peelTab = PeelTab{};
      placement.peelTab->radiusMM = 2;
      placements.push_back(placement);
    }
    state.setPlacements(placements);
    state.setSelection({placements[7].id});

    canvas =
        std::make_unique<CanvasWidget>(WindowContext{state, library, undo, cuts}, nullptr, clock);
    canvas->resize(1440, 900);
    canvas->show();
    QElapsedTimer waited;
    waited.start();
    while ((canvas->isViewMoving() || !canvas->areImagesSettled()) && waited.elapsed() < 10000) {
      paint();
      spin(20);
    }
    paint();
  }

  void paint() {
    static QImage target(1440, 900, QImage::Format_ARGB32_Premultiplied);
    canvas->render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }

  // Made on first use and let go with the application, whose widgets it holds.
  static TracedSheetCanvas& shared() {
    static TracedSheetCanvas* sheet = nullptr;
    if (!sheet) {
      sheet = new TracedSheetCanvas();
      instance() = sheet;
      qAddPostRoutine([] { delete std::exchange(instance(), nullptr); });
    }
    return *sheet;
  }

  static TracedSheetCanvas*& instance() {
    static TracedSheetCanvas* current = nullptr;
    return current;
  }
};

void BM_CanvasFullPaintOf200TracedPlacements(benchmark::State& state) {
  TracedSheetCanvas& sheet = TracedSheetCanvas::shared();
  for (auto _ : state) sheet.paint();
}
BENCHMARK(BM_CanvasFullPaintOf200TracedPlacements)->Unit(benchmark::kMillisecond);

void BM_CanvasRepaintAfterMovingOnePlacement(benchmark::State& state) {
  TracedSheetCanvas& sheet = TracedSheetCanvas::shared();
  const Placement moved = sheet.state.placements()[42];
  bool away = false;
  for (auto _ : state) {
    away = !away;
    sheet.state.movePlacement(moved.id, away ? moved.position + Point{7.5, 3.25} : moved.position,
                              nullptr);
    sheet.paint();
  }
}
BENCHMARK(BM_CanvasRepaintAfterMovingOnePlacement)->Unit(benchmark::kMillisecond);

// A settled zoom step: every picture of a placement is drawn again at the new zoom. The
// canvas is hidden meanwhile, so that only the measured paint draws them.
void BM_CanvasPaintAfterAZoomStep(benchmark::State& state) {
  TracedSheetCanvas& sheet = TracedSheetCanvas::shared();
  CanvasView& view = sheet.state.canvasView();
  const double zoom = view.zoom();
  sheet.canvas->hide();
  bool in = false;
  for (auto _ : state) {
    state.PauseTiming();
    in = !in;
    view.setZoom(in ? zoom * 1.25 : zoom);
    while (sheet.canvas->isViewMoving()) spin(10);
    state.ResumeTiming();
    sheet.paint();
  }
  view.setZoom(zoom);
  while (sheet.canvas->isViewMoving()) spin(10);
  sheet.canvas->show();
}
BENCHMARK(BM_CanvasPaintAfterAZoomStep)->Unit(benchmark::kMillisecond)->Iterations(20);

// One frame of a group drag: 20 of the 200 placements selected and dragged by one of them,
// the pointer moving a little each frame: the snap of the dragged one against the sheet and
// the other placements, the move of all twenty, the guides and the full repaint.
void BM_CanvasGroupDragFrameOf20Over200(benchmark::State& state) {
  TracedSheetCanvas& sheet = TracedSheetCanvas::shared();
  AppState& app = sheet.state;
  CanvasWidget& canvas = *sheet.canvas;
  const std::set<Uuid> before = app.selection();
  const std::vector<Placement> placed = app.placements();
  std::set<Uuid> group;
  for (int i = 40; i < 60; ++i) group.insert(app.placements()[i].id);
  app.setSelection(group);
  const Point grabbed = app.placements()[45].position;
  const auto send = [&canvas](QEvent::Type type, Point at) { sendCanvasMouse(canvas, type, at); };
  send(QEvent::MouseButtonPress, grabbed);
  send(QEvent::MouseMove, grabbed + Point{5, 0});
  double step = 0;
  for (auto _ : state) {
    step = step > 60 ? 0 : step + 1.3;
    send(QEvent::MouseMove, grabbed + Point{5 + step, 0.6 * step});
    sheet.paint();
  }
  if (!canvas.interaction().fields().dragID) state.SkipWithError("the drag did not start");
  send(QEvent::MouseMove, grabbed);
  send(QEvent::MouseButtonRelease, grabbed);
  app.setPlacements(placed);
  app.setSelection(before);
}
BENCHMARK(BM_CanvasGroupDragFrameOf20Over200)->Unit(benchmark::kMillisecond);

void BM_ComputeSnapAgainst200Placements(benchmark::State& state) {
  TracedSheetCanvas& sheet = TracedSheetCanvas::shared();
  const AppState& app = sheet.state;
  const CutNodeBounds bounds([&app](const Uuid& id) { return app.sticker(id); });
  const Placement dragged = app.placements()[55];
  const Size sheetSize{app.sheetWidthPx(), app.sheetHeightPx()};
  double x = 0;
  for (auto _ : state) {
    x = x > 300 ? 20 : x + 1.7;
    benchmark::DoNotOptimize(
        computeSnap(dragged.id, app.placements(), &bounds, {x, 250}, dragged.size, sheetSize));
  }
}
BENCHMARK(BM_ComputeSnapAgainst200Placements)->Unit(benchmark::kMicrosecond);

// The canvas shown while its dot grid still moves (the first 30 s on screen): 100 ms of the
// event loop per iteration, with the frames the grid asks for.
void BM_CanvasWhileTheGridMoves(benchmark::State& state) {
  TracedSheetCanvas& sheet = TracedSheetCanvas::shared();
  if (!sheet.canvas->isGridAnimating()) state.SkipWithError("the grid has stopped");
  PaintCounter counter;
  sheet.canvas->installEventFilter(&counter);
  for (auto _ : state) spin(100);
  sheet.canvas->removeEventFilter(&counter);
  state.counters["paints"] = counter.paints;
}
BENCHMARK(BM_CanvasWhileTheGridMoves)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The canvas shown and left alone once the dot grid has frozen: each iteration is 100 ms of
// the event loop; the CPU column is what the canvas costs meanwhile, and "paints" counts
// its repaints in all.
void BM_CanvasIdleAfterGridFreeze(benchmark::State& state) {
  TracedSheetCanvas& sheet = TracedSheetCanvas::shared();
  sheet.clock.advance(std::chrono::seconds(31));
  if (sheet.canvas->isGridAnimating()) state.SkipWithError("the grid still moves");
  spin(100);
  PaintCounter counter;
  sheet.canvas->installEventFilter(&counter);
  for (auto _ : state) spin(100);
  sheet.canvas->removeEventFilter(&counter);
  state.counters["paints"] = counter.paints;
}
BENCHMARK(BM_CanvasIdleAfterGridFreeze)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

// The first paint of a layout of 100,000 placements of 20 traced stickers with peel tabs,
// strewn over a 4 x 7 in sheet, on a canvas made for it: nothing is drawn yet.
void BM_CanvasFirstPaintOf100000Placements(benchmark::State& state) {
  TracedSheetCanvas& sheet = TracedSheetCanvas::shared();
  AppState& app = sheet.state;
  const std::vector<Placement> placed = app.placements();
  std::vector<Placement> many;
  many.reserve(100000);
  QRandomGenerator random(7);
  for (int i = 0; i < 100000; ++i) {
    Placement placement = placed[static_cast<std::size_t>(i) % placed.size()];
    placement.id = Uuid::random();
    placement.position = {20 + random.bounded(344.0), 20 + random.bounded(632.0)};
    placement.rotation = 0;
    many.push_back(placement);
  }
  const std::set<Uuid> selection = app.selection();
  app.setSelection({});
  app.setPlacements(many);
  for (auto _ : state) {
    state.PauseTiming();
    CanvasWidget canvas({app, sheet.library, sheet.undo, sheet.cuts}, nullptr, sheet.clock);
    canvas.resize(1440, 900);
    state.ResumeTiming();
    QImage target(1440, 900, QImage::Format_ARGB32_Premultiplied);
    canvas.render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
  app.setPlacements(placed);
  app.setSelection(selection);
}
BENCHMARK(BM_CanvasFirstPaintOf100000Placements)->Unit(benchmark::kMillisecond)->Iterations(3);

// The processor time of a window showing the canvas of a 200-placement sheet under the
// printer picker, left alone, as a share of one core: "grid_moving_percent" over 20 s while
// the dot grid behind the sheet moves, "idle_percent" over 20 s once it has frozen, and
// "idle_without_picker_percent" over 20 s more once the picker is dismissed. Runs the small
// program beside the benchmarks that shows them; skipped without xvfb-run.
void BM_PrinterPickerIdleCpu(benchmark::State& state) {
  double moving = 0;
  double idle = 0;
  double withoutPicker = 0;
  for (auto _ : state) {
    const auto printed =
        runProbeUnderXvfb(state, QStringLiteral("glimra_picker_cpu_probe"), {QStringLiteral("20")});
    if (!printed) return;
    const QList<QByteArray> lines = printed->trimmed().split('\n');
    if (lines.size() != 3) {
      state.SkipWithError("the probe printed no figures");
      return;
    }
    moving = lines[0].toDouble();
    idle = lines[1].toDouble();
    withoutPicker = lines[2].toDouble();
  }
  state.counters["grid_moving_percent"] = moving;
  state.counters["idle_percent"] = idle;
  state.counters["idle_without_picker_percent"] = withoutPicker;
}
BENCHMARK(BM_PrinterPickerIdleCpu)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace glimra
