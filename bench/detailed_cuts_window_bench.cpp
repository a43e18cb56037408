// The main window with clip art of hundreds of shapes, whose knife takes the cut resolutions'
// workers seconds and whose cut line at margin 0 is one ring per shape: what the window's thread
// spends while the user drags a margin or a size, zooms in and opens a layout of many. The
// window's thread is meant to spend at most about 50 ms on any event whatever the drawings,
// the cuts and their pictures being worked out where it does not wait for them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

#include "app_probe.h"
#include "canvas_mouse.h"
#include "event_loop_gap.h"
#include "geometry/deferred_cut_resolver.h"
#include "library/library_manager.h"
#include "library_of_one.h"
#include "model/sheet_units.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "state/canvas_view.h"
#include "state/edit_session.h"
#include "support/clip_art.h"
#include "support/virtual_clock.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/selection_frame.h"
#include "ui/mainwindow/main_window_view.h"
#include "ui/mainwindow/toolbar_display_mode.h"

namespace glimra {
namespace {

const QString kCake =
    QStringLiteral("/usr/share/tuxpaint/stamps/food/dessert/cartoon/pink_cake.svg");

// How long a run may wait for every cut and picture to be there before it is called stuck.
constexpr qint64 kSettleCapMs = 180'000;

// The main window showing `count` placements of the cake, `widthMM` wide in its proportion,
// its cut the drawing's shapes grown by `marginMM`; the first one selected.
struct CakeWindow {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  testing::VirtualClock clock;
  AppState state{AppState::Services{&clock, &defaults, &knownPrinters}};
  LibraryManager library;
  ToolbarDisplayMode toolbarMode{defaults};
  std::unique_ptr<MainWindowView> window;
  std::vector<Placement> layout;
  Uuid stickerID;

  // Without `shown`, the placements are left to be opened into the shown window; with
  // `cropped`, the artwork is cropped to its cut.
  CakeWindow(int count, double widthMM, double marginMM, bool shown = true, bool cropped = false) {
    const std::optional<QByteArray> svg = testing::stampSVG("food/dessert/cartoon/pink_cake");
    if (!svg) return;
    const std::optional<testing::ImportedDrawing> drawing = testing::importedDrawing(*svg, widthMM);
    if (!drawing) return;
    const StickerCutLayer layer = testing::drawingCutLayer(drawing->shapes, marginMM);
    Sticker sticker;
    sticker.id = Uuid::random();
    sticker.name = "Cake";
    sticker.fileURL = kCake.toStdString();
    sticker.cutLayers = {layer};
    sticker.cropRasterToCutLine = cropped;
    stickerID = sticker.id;
    setLibraryOfOne(state, sticker, "Clip art");

    const Size size{drawing->sizeMM.width * kSheetPointsPerMM,
                    drawing->sizeMM.height * kSheetPointsPerMM};
    for (int i = 0; i < count; ++i) {
      Placement placement;
      placement.id = Uuid::random();
      placement.stickerID = sticker.id;
      placement.position = {size.width / 2 + 40.0 * (i % 6), size.height / 2 + 40.0 * (i / 6)};
      placement.size = size;
      layout.push_back(placement);
    }
    if (shown) {
      state.setPlacements(layout);
      state.setSelection({layout.front().id});
    }

    window =
        std::make_unique<MainWindowView>(state, library, toolbarMode, defaults, nullptr, clock);
    window->resize(1600, 1000);
    window->show();
    // Past the dot grid's first moving seconds, with everything there.
    clock.advance(std::chrono::seconds(31));
    settle();
  }

  bool valid() const { return window != nullptr; }
  CanvasWidget& canvas() const { return *window->canvas(); }

  // Every cut the window wants has landed and every picture of it is drawn.
  bool isSettled() const {
    const auto* cuts = window->findChild<DeferredCutResolver*>();
    return (!cuts || cuts->isSettled()) && !canvas().isDrawingPicturesElsewhere() &&
           !canvas().isViewMoving() && canvas().areImagesSettled();
  }
  // False when it took longer than the cap.
  bool settle() {
    QElapsedTimer waited;
    waited.start();
    // The turn after the last work may start more (a landing's repaint asks for a picture).
    while (!isSettled() && waited.elapsed() <= kSettleCapMs) {
      runEventLoopUntil([&] { return isSettled() || waited.elapsed() > kSettleCapMs; });
    }
    return isSettled();
  }

  // Runs the event loop for `ms` milliseconds, as the window runs between two inputs.
  static void runFor(int ms) {
    QElapsedTimer spent;
    spent.start();
    runEventLoopUntil([&] { return spent.elapsed() >= ms; });
  }
};

struct WindowThreadCost {
  double cpuMs = 0;
  double longestEventMs = 0;
  double settleSeconds = 0;
  bool settled = false;
};

// What the window's thread spends from `act` until everything it set off has landed and is
// drawn: its processor time, and the most of it any one event took.
WindowThreadCost costOf(CakeWindow& shown, const std::function<void()>& act) {
  EventLoopGapProbe probe;
  QElapsedTimer wall;
  wall.start();
  const double before = threadCpuMilliseconds();
  act();
  // Long enough for the window to have drawn what it was told and asked for what it wants.
  CakeWindow::runFor(200);
  WindowThreadCost cost;
  cost.settled = shown.settle();
  cost.cpuMs = threadCpuMilliseconds() - before;
  cost.longestEventMs = probe.longestBusyMilliseconds();
  cost.settleSeconds = static_cast<double>(wall.elapsed()) / 1e3;
  return cost;
}

void report(benchmark::State& run, const WindowThreadCost& cost) {
  if (!cost.settled) run.SkipWithError("the cuts did not settle");
  run.counters["window_cpu_ms"] = cost.cpuMs;
  run.counters["longest_event_ms"] = cost.longestEventMs;
  run.counters["settled_s"] = cost.settleSeconds;
}

// The margin slider of the cut path section dragged from 1 to 3 mm in steps of 0.125 mm, a step
// every 30 ms, on two copies of the cake 100 mm wide, a peel tab on one of them.
void BM_DetailedCutsMarginDrag(benchmark::State& run) {
  for (auto _ : run) {
    CakeWindow shown(2, 100, 1);
    if (!shown.valid()) {
      run.SkipWithError("tuxpaint-stamps-default is not installed");
      return;
    }
    shown.state.updatePlacements([](std::vector<Placement>& placements) {
      placements.front().peelTab = PeelTab{true, 5, 0};
    });
    shown.settle();
    const WindowThreadCost cost = costOf(shown, [&] {
      shown.state.editSession().suspendPeelTabsForMarginDrag(shown.stickerID);
      for (int step = 1; step <= 16; ++step) {
        shown.state.setActiveCutLayerMargin(shown.stickerID, 1 + 0.125 * step);
        CakeWindow::runFor(30);
      }
      shown.state.commitCutMargin(shown.stickerID, 1, &shown.window->undoManager());
      shown.state.editSession().restorePeelTabsAfterMarginDrag();
    });
    report(run, cost);
  }
}
BENCHMARK(BM_DetailedCutsMarginDrag)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A resize handle of the cake, 100 mm wide at a margin of 1.5 mm, dragged for about a second:
// 60 moves of the pointer 16 ms apart, then let go; with the argument 1, its artwork cropped to
// its cut, whose clip is the knife grown at every size.
void BM_DetailedCutsResizeDrag(benchmark::State& run) {
  for (auto _ : run) {
    CakeWindow shown(1, 100, 1.5, true, run.range(0) != 0);
    if (!shown.valid()) {
      run.SkipWithError("tuxpaint-stamps-default is not installed");
      return;
    }
    CanvasWidget& canvas = shown.canvas();
    const Placement placement = shown.state.placements().front();
    DeferredCutResolver atOnce(nullptr);
    const SelectionFrame frame =
        SelectionFrame::of(placement, shown.state.sticker(shown.stickerID), atOnce);
    const Point handle = frame.sheetPoint(placement, {frame.width / 2, frame.height / 2});
    const WindowThreadCost cost = costOf(shown, [&] {
      sendCanvasMouse(canvas, QEvent::MouseButtonPress, handle);
      for (int move = 1; move <= 60; ++move) {
        sendCanvasMouse(canvas, QEvent::MouseMove, handle + Point{1.5 * move, 1.5 * move});
        CakeWindow::runFor(16);
      }
      sendCanvasMouse(canvas, QEvent::MouseButtonRelease, handle + Point{90, 90});
    });
    if (shown.state.placements().front().size == placement.size) {
      run.SkipWithError("the drag resized nothing");
    }
    report(run, cost);
  }
}
BENCHMARK(BM_DetailedCutsResizeDrag)
    ->ArgNames({"cropped"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The cake 210 mm wide at margin 0, its cut line one ring for each of its hundreds of shapes,
// zoomed in to 400 % by Ctrl and the wheel, a notch every 50 ms, at the cake's centre.
void BM_DetailedCutsZoomTo400(benchmark::State& run) {
  for (auto _ : run) {
    CakeWindow shown(1, 210, 0);
    if (!shown.valid()) {
      run.SkipWithError("tuxpaint-stamps-default is not installed");
      return;
    }
    CanvasWidget& canvas = shown.canvas();
    const WindowThreadCost cost = costOf(shown, [&] {
      for (int notch = 0; notch < 24 && shown.state.canvasView().zoom() < CanvasView::kMaximumZoom;
           ++notch) {
        const Point centre =
            canvas.displayedView().canvasPoint(shown.state.placements()[0].position);
        const QPointF at(centre.x, centre.y);
        QWheelEvent wheel(at, canvas.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&canvas, &wheel);
        CakeWindow::runFor(50);
      }
    });
    if (shown.state.canvasView().zoom() < CanvasView::kMaximumZoom) {
      run.SkipWithError("the wheel did not zoom to 400 %");
    }
    report(run, cost);
  }
}
BENCHMARK(BM_DetailedCutsZoomTo400)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A layout of 24 placements of the cake, 210 mm wide at a margin of 3 mm, put into the shown
// window as an open does, until every cut has landed and is drawn.
void BM_DetailedCutsOpen24(benchmark::State& run) {
  for (auto _ : run) {
    CakeWindow shown(24, 210, 3, false);
    if (!shown.valid()) {
      run.SkipWithError("tuxpaint-stamps-default is not installed");
      return;
    }
    const WindowThreadCost cost = costOf(shown, [&] { shown.state.setPlacements(shown.layout); });
    report(run, cost);
  }
}
BENCHMARK(BM_DetailedCutsOpen24)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace glimra
