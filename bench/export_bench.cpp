#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "app/sheet_export.h"
#include "event_loop_gap.h"
#include "phone_photo.h"
#include "platform/dialogs.h"
#include "platform/user_defaults.h"
#include "platform/worker_pool.h"
#include "state/app_state.h"
#include "support/geometry_test_support.h"
#include "traced_outline.h"

namespace glimra {
namespace {

constexpr int kStickers = 40;
constexpr int kLibraryStickers = 2000;

// Answers every panel with the bench's own file or folder.
class ScriptedDialogs final : public Dialogs {
 public:
  QString file;
  QString folder;
  AlertAnswer runAlert(const Alert&) override { throw std::runtime_error("export failed"); }
  QStringList chooseFilesToOpen(const OpenPanel&) override { return {folder}; }
  std::optional<QString> chooseSaveLocation(const SavePanel&) override { return file; }
  void openUrl(const QUrl&) override {}
  bool waitFor(DialogWait&) override { return true; }
};

// Forty round photo stickers, five across and eight down, on the default cutting sheet, in a
// library of 2,000 traced stickers: an export copies what it draws, not the whole library.
struct ExportSheet {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  ScriptedDialogs dialogs;
  AppState state{AppState::Services{nullptr, &defaults, nullptr, &dialogs}};
  WorkerPool worker{QStringLiteral("export")};

  ExportSheet() {
    std::vector<Sticker> stickers;
    for (int i = 0; i < kStickers; ++i) stickers.push_back(photoSticker(folder, i));
    PhotoSheet sheet = photoSheetOf(std::move(stickers), 5, {48, 44}, {72, 82}, {64, 64});
    StickerGroup& group = sheet.group;
    StickerGroup rest{Uuid::random(), "Unplaced", StickerGroup::Kind::local, {}};
    for (int i = kStickers; i < kLibraryStickers; ++i) {
      Sticker sticker = group.stickers[static_cast<std::size_t>(i % kStickers)];
      sticker.id = Uuid::random();
      sticker.cutLayers.front().path = tracedOutline(400);
      rest.stickers.push_back(std::move(sticker));
    }
    state.setLibrary({group, rest});
    state.setPlacements(std::move(sheet.placements));
    dialogs.folder = folder.path();
  }
};

ExportSheet& sheet() {
  static ExportSheet shared;
  return shared;
}

// Runs the export to its end on the main thread's event loop, as the menu does, and reports
// the longest time the loop stood still meanwhile: the window must go on answering.
void runExport(benchmark::State& bench,
               QCoro::Task<> (*command)(const AppState&, Dialogs&, WorkerPool&)) {
  ExportSheet& s = sheet();
  double longestGap = 0;
  double longestBusy = 0;
  for (auto _ : bench) {
    EventLoopGapProbe probe;
    QCoro::waitFor(command(s.state, s.dialogs, s.worker));
    longestGap = std::max(longestGap, probe.longestGapMilliseconds());
    longestBusy = std::max(longestBusy, probe.longestBusyMilliseconds());
  }
  bench.counters["longest_gap_ms"] = longestGap;
  bench.counters["longest_busy_ms"] = longestBusy;
}

void BM_ExportSheetPNG(benchmark::State& bench) {
  sheet().dialogs.file = sheet().folder.filePath("sheet.png");
  runExport(bench, &exportSheetAsPNG);
}
BENCHMARK(BM_ExportSheetPNG)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportSheetPDF(benchmark::State& bench) {
  sheet().dialogs.file = sheet().folder.filePath("sheet.pdf");
  runExport(bench, &exportSheetAsPDF);
}
BENCHMARK(BM_ExportSheetPDF)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same drawing and writing on the main thread, as the exports ran before they moved to
// a worker: the loop stands still for all of it.
void BM_ExportSheetPNGOnTheMainThread(benchmark::State& bench) {
  ExportSheet& s = sheet();
  double longestGap = 0;
  for (auto _ : bench) {
    EventLoopGapProbe probe;
    const auto failure =
        renderSheetPNG(s.folder.filePath("sheet.png"), SheetRenderSnapshot::of(s.state));
    if (failure) bench.SkipWithError("not written");
    longestGap = std::max(longestGap, probe.longestGapMilliseconds());
  }
  bench.counters["longest_gap_ms"] = longestGap;
}
BENCHMARK(BM_ExportSheetPNGOnTheMainThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportPrintDebugFiles(benchmark::State& bench) {
  runExport(bench, &exportPrintDebugFiles);
}
BENCHMARK(BM_ExportPrintDebugFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace glimra
