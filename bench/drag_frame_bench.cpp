#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "canvas_mouse.h"
#include "event_loop_gap.h"
#include "library/library_manager.h"
#include "library_of_one.h"
#include "model/sticker_group.h"
#include "paint_counter.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "support/virtual_clock.h"
#include "traced_outline.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/inspector/inspector_view.h"
#include "ui/mainwindow/main_window_view.h"
#include "ui/mainwindow/toolbar_display_mode.h"

namespace glimra {
namespace {

// The main window showing a sheet with one 70 mm sticker of traced pieces with a 3 mm
// margin, placed once and selected, as a user who has traced a word or a drawing sees it:
// the library beside the canvas and the placement's controls in the inspector.
struct DraggedStickerWindow {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  testing::VirtualClock clock;
  AppState state{AppState::Services{&clock, &defaults, &knownPrinters}};
  LibraryManager library;
  ToolbarDisplayMode toolbarMode{defaults};
  std::unique_ptr<MainWindowView> window;
  Uuid placementID;

  // `gridMoving`: in the first seconds on screen, while the dot grid behind the sheet moves.
  DraggedStickerWindow(int columns, int rows, double cornerRadiusMM, bool gridMoving = false) {
    QImage art(512, 512, QImage::Format_ARGB32);
    art.fill(Qt::transparent);
    {
      QPainter painter(&art);
      painter.setBrush(QColor(230, 90, 140));
      painter.drawEllipse(QRectF(20, 20, 472, 472));
    }
    const QString file = folder.filePath(QStringLiteral("art.png"));
    art.save(file);

    StickerCutLayer layer;
    layer.id = Uuid::random();
    layer.name = "Cut 1";
    layer.path = tracedPieces(columns, rows, 120);
    layer.kind = StickerCutLayer::Kind::imageTrace;
    layer.appliesCutMargin = true;
    layer.cutMarginMM = 3;
    layer.cornerRadiusMM = cornerRadiusMM;
    Sticker sticker;
    sticker.id = Uuid::random();
    sticker.name = "Traced";
    sticker.fileURL = file.toStdString();
    sticker.cutLayers = {layer};
    setLibraryOfOne(state, sticker, "Traced");

    Placement placement;
    placement.id = Uuid::random();
    placement.stickerID = sticker.id;
    placement.position = {200, 200};
    placement.size = {265, 265};  // 70 mm
    placementID = placement.id;
    state.setPlacements({placement});
    state.setSelection({placement.id});

    window =
        std::make_unique<MainWindowView>(state, library, toolbarMode, defaults, nullptr, clock);
    window->resize(1600, 1000);
    window->show();
    // Past the dot grid's first moving seconds unless asked, with every picture drawn.
    if (!gridMoving) clock.advance(std::chrono::seconds(31));
    QElapsedTimer waited;
    waited.start();
    while (!window->canvas()->areImagesSettled() && waited.elapsed() < 10000) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QApplication::processEvents();
  }

  Point position() const { return state.placements().front().position; }
};

// One frame of dragging the sticker: the pointer moves a little, the canvas snaps and moves
// the placement, and the next turn of the event loop does everything that change reaches
// (the inspector's refresh of the placement's controls, the canvas's and the panes' paints).
// A move changes no cut, so nothing is grown again (goal: under 8 ms a frame).
void BM_DragFrameOfTracedSticker(benchmark::State& run) {
  const int pieces = static_cast<int>(run.range(0));
  const double radiusMM = static_cast<double>(run.range(1));
  DraggedStickerWindow shown(pieces == 200 ? 20 : 8, pieces == 200 ? 10 : 5, radiusMM);
  CanvasWidget& canvas = *shown.window->canvas();
  PaintCounter canvasPaints;
  canvas.installEventFilter(&canvasPaints);

  const Point grabbed = shown.position();
  sendCanvasMouse(canvas, QEvent::MouseButtonPress, grabbed);
  sendCanvasMouse(canvas, QEvent::MouseMove, grabbed + Point{6, 0});
  QApplication::processEvents();
  const int paintsBefore = canvasPaints.paints;
  double step = 0;
  for (auto _ : run) {
    step = step > 60 ? 0 : step + 1.3;
    sendCanvasMouse(canvas, QEvent::MouseMove, grabbed + Point{6 + step, 0.6 * step});
    QApplication::processEvents();
  }
  if (!canvas.interaction().fields().dragID) run.SkipWithError("the drag did not start");
  if (shown.window->inspector()->isStale()) run.SkipWithError("the inspector did not refresh");
  run.counters["canvas_paints_per_frame"] =
      benchmark::Counter(canvasPaints.paints - paintsBefore, benchmark::Counter::kAvgIterations);
  sendCanvasMouse(canvas, QEvent::MouseButtonRelease, shown.position());
  canvas.removeEventFilter(&canvasPaints);
}
BENCHMARK(BM_DragFrameOfTracedSticker)
    ->ArgNames({"pieces", "radius_mm"})
    ->Args({40, 0})
    ->Args({40, 3})
    ->Args({200, 0})
    ->Args({200, 3})
    ->Unit(benchmark::kMillisecond);

// Frames of the same drag (200 pieces, no radius) in the first seconds on screen, while the dot
// grid behind the sheet moves and asks for a frame of its own every 83 ms: over 100 frames of
// 16 ms, the longest the event loop stood still and the most processor time the main thread
// spent between two of its turns.
void BM_DragFrameWhileTheGridMoves(benchmark::State& run) {
  DraggedStickerWindow shown(20, 10, 0, true);
  CanvasWidget& canvas = *shown.window->canvas();
  const Point grabbed = shown.position();
  double longestGap = 0;
  double longestBusy = 0;
  for (auto _ : run) {
    if (!canvas.isGridAnimating()) {
      run.SkipWithError("the grid has stopped");
      break;
    }
    sendCanvasMouse(canvas, QEvent::MouseButtonPress, grabbed);
    sendCanvasMouse(canvas, QEvent::MouseMove, grabbed + Point{6, 0});
    QApplication::processEvents();
    EventLoopGapProbe probe;
    for (int frame = 0; frame < 100; ++frame) {
      const double step = frame % 40 * 1.3;
      sendCanvasMouse(canvas, QEvent::MouseMove, grabbed + Point{6 + step, 0.6 * step});
      QElapsedTimer frameTime;
      frameTime.start();
      runEventLoopUntil([&frameTime] { return frameTime.elapsed() >= 16; });
    }
    longestGap = std::max(longestGap, probe.longestGapMilliseconds());
    longestBusy = std::max(longestBusy, probe.longestBusyMilliseconds());
    sendCanvasMouse(canvas, QEvent::MouseButtonRelease, grabbed);
    QApplication::processEvents();
  }
  run.counters["longest_gap_ms"] = longestGap;
  run.counters["longest_busy_ms"] = longestBusy;
}
BENCHMARK(BM_DragFrameWhileTheGridMoves)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
}  // namespace glimra
