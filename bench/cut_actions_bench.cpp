// What a typed size, a typed margin and a packing of detailed drawings cost the window's thread
// in the real main window: the longest stretch of the main thread's own processor time between
// two turns of its event loop, from the command until its edit has landed. With `pooled` 0 the
// state has no pool for its edits and resolves their cuts where they are asked for, as the
// window once did.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "event_loop_gap.h"
#include "library/library_manager.h"
#include "model/sheet_units.h"
#include "model/sticker_group.h"
#include "platform/app_pools.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "support/clip_art.h"
#include "support/virtual_clock.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/sheet_drop.h"
#include "ui/inspector/cut_path_section.h"
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/transform_controls.h"
#include "ui/kit/inspector_slider.h"
#include "ui/mainwindow/main_window_view.h"
#include "ui/mainwindow/toolbar_display_mode.h"

namespace glimra {
namespace {

// The main window over a library of `count` stickers cut along a clip-art drawing's shapes at
// `marginMM` (each a hundredth of a millimetre more, so that none shares another's cut), the
// first placed 80 mm wide and selected.
struct DetailedDrawingWindow {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  testing::VirtualClock clock;
  AppState state;
  LibraryManager library;
  ToolbarDisplayMode toolbarMode{defaults};
  std::unique_ptr<MainWindowView> window;
  Uuid placementID;
  std::vector<Uuid> stickerIDs;
  StickerGroup group{Uuid::random(), "Drawings"};

  // With `drawingFile`, each sticker shows that file and takes its size from it, as a drawing
  // imported into the library does; otherwise a picture of a few kilobytes, at the drawing's
  // size.
  DetailedDrawingWindow(const testing::ImportedDrawing& drawing, int count, double marginMM,
                        bool pooled, const QString& drawingFile = {})
      : state(AppState::Services{&clock, &defaults, &knownPrinters, nullptr,
                                 pooled ? &cutResolutionPool() : nullptr}) {
    QString file = drawingFile;
    if (file.isEmpty()) {
      QImage art(512, 512, QImage::Format_ARGB32);
      art.fill(QColor(230, 90, 140));
      file = folder.filePath(QStringLiteral("art.png"));
      art.save(file);
    }
    for (int i = 0; i < count; ++i) {
      StickerCutLayer layer;
      layer.id = Uuid::random();
      layer.name = "SVG";
      layer.kind = StickerCutLayer::Kind::svg;
      layer.path = drawing.shapes;
      layer.cutMarginMM = marginMM + 0.01 * i;
      Sticker sticker;
      sticker.id = Uuid::random();
      sticker.name = "Drawing";
      sticker.fileURL = file.toStdString();
      if (drawingFile.isEmpty()) {
        sticker.preferredPlacementSize = Size{drawing.sizeMM.width * kSheetPointsPerMM,
                                              drawing.sizeMM.height * kSheetPointsPerMM};
      }
      sticker.cutLayers = {layer};
      stickerIDs.push_back(sticker.id);
      group.stickers.push_back(sticker);
    }
    state.setLibrary({group});
    Placement placement;
    placement.id = Uuid::random();
    placement.stickerID = stickerIDs.front();
    placement.position = {200, 200};
    placement.size = {80 * kSheetPointsPerMM,
                      80 * kSheetPointsPerMM * drawing.sizeMM.height / drawing.sizeMM.width};
    placementID = placement.id;
    state.setPlacements({placement});
    state.setSelection({placement.id});
    showWindow();
  }

  void showWindow() {
    window =
        std::make_unique<MainWindowView>(state, library, toolbarMode, defaults, nullptr, clock);
    window->resize(1600, 1000);
    window->show();
    // Past the dot grid's first moving seconds, with every cut drawn.
    clock.advance(std::chrono::seconds(31));
    settle();
  }

  // The longest stretch of the window thread's own time from `command` until all has landed.
  double longestEventOf(const std::function<void()>& command) {
    EventLoopGapProbe probe;
    command();
    settle();
    return probe.longestBusyMilliseconds();
  }

  // Every sticker's margin a tenth of a millimetre larger, so that no cut is known from before,
  // and the window settled on them.
  void changeMargins() {
    for (Sticker& sticker : group.stickers) sticker.cutLayers.front().cutMarginMM += 0.1;
    state.setLibrary({group});
    settle();
  }

  // Until the edits have landed and the window has drawn every cut it asked for.
  void settle() {
    QElapsedTimer waited;
    waited.start();
    runEventLoopUntil([&] {
      return (!state.cutEdits().isBusy() && window->canvas()->areImagesSettled() &&
              !window->canvas()->sheetDrop().isBusy() &&
              !window->canvas()->isDrawingPicturesElsewhere()) ||
             waited.elapsed() > 120000;
    });
  }

  TransformControls* transform() const {
    return window->inspector()->findChild<TransformControls*>();
  }
};

// The window over `count` stickers of the clip-art drawing `name` at a 3.3 mm margin, pooled as
// the run's argument says; nothing (the run skipped) without the clip art.
std::unique_ptr<DetailedDrawingWindow> windowOf(benchmark::State& run, const char* name, int count,
                                                bool ownFile = false) {
  const std::optional<QByteArray> svg = testing::stampSVG(QString::fromLatin1(name));
  const auto drawing = svg ? testing::importedDrawing(*svg, 50) : std::nullopt;
  if (!drawing) {
    run.SkipWithError("tuxpaint-stamps-default is not installed");
    return nullptr;
  }
  const QString file = ownFile ? testing::stampPath(QString::fromLatin1(name)) : QString();
  return std::make_unique<DetailedDrawingWindow>(*drawing, count, 3.3, run.range(0) != 0, file);
}

// Each benchmark once with the state's edits resolving where they are asked for, once pooled.
void bothWays(benchmark::internal::Benchmark* benchmark, int iterations) {
  benchmark->ArgNames({"pooled"})
      ->Arg(0)
      ->Arg(1)
      ->Iterations(iterations)
      ->Unit(benchmark::kMillisecond);
}

// W typed for an 80 mm placement of the forklift (thousands of shapes) at a 3.3 mm margin, a
// new width each time: the typed-size search resolves the cut at up to eight sizes.
void BM_TypedWidthOfDetailedDrawing(benchmark::State& run) {
  const auto shown = windowOf(run, "vehicles/construction/cartoon/forklift", 1);
  TransformControls* transform = shown ? shown->transform() : nullptr;
  if (shown && !transform) run.SkipWithError("the inspector shows no Transform fields");
  if (!transform) return;
  double longest = 0;
  double inches = 3.0;
  for (auto _ : run) {
    inches += 0.07;
    const Size before = shown->state.placements().front().size;
    longest = std::max(
        longest, shown->longestEventOf([&] { transform->enter(TransformField::width, inches); }));
    if (shown->state.placements().front().size == before) run.SkipWithError("W did not land");
  }
  run.counters["longest_event_ms"] = longest;
}
BENCHMARK(BM_TypedWidthOfDetailedDrawing)->Apply([](benchmark::internal::Benchmark* b) {
  bothWays(b, 4);
});

// Pack Sheet of eleven stickers of the cheetah (thousands of shapes) at about 3.3 mm; each
// round with every margin a little changed, so that no cut is known from the round before.
void BM_AutoPackSheetOfElevenDetailedDrawings(benchmark::State& run) {
  const auto shown = windowOf(run, "animals/mammals/cats/cheetah", 11);
  if (!shown) return;
  double longest = 0;
  for (auto _ : run) {
    run.PauseTiming();
    shown->changeMargins();
    run.ResumeTiming();
    UndoManager undo;
    longest =
        std::max(longest, shown->longestEventOf([&] { shown->state.packSheet(false, &undo); }));
    if (!undo.canUndo()) run.SkipWithError("the packing did not land");
  }
  run.counters["longest_event_ms"] = longest;
}
BENCHMARK(BM_AutoPackSheetOfElevenDetailedDrawings)->Apply([](benchmark::internal::Benchmark* b) {
  bothWays(b, 3);
});

// A margin typed for an 80 mm placement of the cheetah, a new margin each time.
void BM_TypedMarginOfDetailedDrawing(benchmark::State& run) {
  const auto shown = windowOf(run, "animals/mammals/cats/cheetah", 1);
  auto* section = shown ? shown->window->inspector()->findChild<CutPathSection*>() : nullptr;
  if (shown && !section) run.SkipWithError("the inspector shows no cut path section");
  if (!section) return;
  InspectorSlider* margin = section->marginSlider();
  double longest = 0;
  double typed = 2.0;
  for (auto _ : run) {
    typed += 0.2;
    longest = std::max(longest, shown->longestEventOf([&] {
      margin->beginEdit();
      margin->field()->setText(QString::number(typed, 'f', 1));
      margin->commitEdit();
    }));
  }
  const Sticker* sticker = shown->state.sticker(shown->stickerIDs.front());
  if (!(std::abs(sticker->cutLayers.front().cutMarginMM - typed) < 1e-9)) {
    run.SkipWithError("the margin did not land");
  }
  run.counters["longest_event_ms"] = longest;
}
BENCHMARK(BM_TypedMarginOfDetailedDrawing)->Apply([](benchmark::internal::Benchmark* b) {
  bothWays(b, 4);
});

// The forklift (thousands of shapes, a file of 230 kB), as imported into the library, dropped
// from the library on the sheet, then its placement moved by the arrow key: each lands as one
// step, and its size comes from the drawing's file.
void BM_DropAndMoveOfDetailedDrawing(benchmark::State& run) {
  const auto shown = windowOf(run, "vehicles/construction/cartoon/forklift", 1, true);
  if (!shown) return;
  CanvasWidget& canvas = *shown->window->canvas();
  double longestDrop = 0;
  double longestMove = 0;
  for (auto _ : run) {
    const std::size_t before = shown->state.placements().size();
    QMimeData data;
    data.setText(QString::fromStdString(shown->stickerIDs.front().text()));
    longestDrop = std::max(longestDrop, shown->longestEventOf([&] {
      // As the canvas's drop event hands it on.
      canvas.sheetDrop().perform(
          data, {shown->state.sheetWidthPx() / 2, shown->state.sheetHeightPx() / 2});
    }));
    if (shown->state.placements().size() != before + 1)
      run.SkipWithError("the drop placed nothing");
    const Uuid dropped = shown->state.placements().back().id;
    shown->state.setSelection({dropped});
    shown->settle();
    longestMove = std::max(longestMove, shown->longestEventOf([&] {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
      QApplication::sendEvent(&canvas, &key);
    }));
  }
  run.counters["drop_longest_event_ms"] = longestDrop;
  run.counters["move_longest_event_ms"] = longestMove;
}
BENCHMARK(BM_DropAndMoveOfDetailedDrawing)->Apply([](benchmark::internal::Benchmark* b) {
  bothWays(b, 3);
});

}  // namespace
}  // namespace glimra
