#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "app/sheet_export.h"
#include "phone_photo.h"
#include "platform/dialogs.h"
#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "support/geometry_test_support.h"

namespace glimra {
namespace {

constexpr int kStickers = 40;

// Answers every panel with the bench's own file or folder.
class ScriptedDialogs final : public Dialogs {
 public:
  QString file;
  QString folder;
  AlertAnswer runAlert(const Alert&) override { throw std::runtime_error("export failed"); }
  QStringList chooseFilesToOpen(const OpenPanel&) override { return {folder}; }
  std::optional<QString> chooseSaveLocation(const SavePanel&) override { return file; }
  void openUrl(const QUrl&) override {}
};

// Forty round photo stickers, five across and eight down, on the default cutting sheet.
struct ExportSheet {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  ScriptedDialogs dialogs;
  AppState state{AppState::Services{nullptr, &defaults, nullptr, &dialogs}};

  ExportSheet() {
    StickerGroup group;
    group.id = Uuid::random();
    group.name = "Photos";
    std::vector<Placement> placements;
    for (int i = 0; i < kStickers; ++i) {
      Sticker sticker = photoSticker(folder, i);
      Placement placement;
      placement.id = Uuid::random();
      placement.stickerID = sticker.id;
      placement.position = {48.0 + 72 * (i % 5), 44.0 + 82 * (i / 5)};
      placement.size = {64, 64};
      placements.push_back(placement);
      group.stickers.push_back(std::move(sticker));
    }
    state.setLibrary({group});
    state.setPlacements(std::move(placements));
    dialogs.folder = folder.path();
  }
};

ExportSheet& sheet() {
  static ExportSheet shared;
  return shared;
}

void BM_ExportSheetPNG(benchmark::State& bench) {
  ExportSheet& s = sheet();
  s.dialogs.file = s.folder.filePath("sheet.png");
  for (auto _ : bench) exportSheetAsPNG(s.state, s.dialogs);
}
BENCHMARK(BM_ExportSheetPNG)->Unit(benchmark::kMillisecond);

void BM_ExportSheetPDF(benchmark::State& bench) {
  ExportSheet& s = sheet();
  s.dialogs.file = s.folder.filePath("sheet.pdf");
  for (auto _ : bench) exportSheetAsPDF(s.state, s.dialogs);
}
BENCHMARK(BM_ExportSheetPDF)->Unit(benchmark::kMillisecond);

void BM_ExportPrintDebugFiles(benchmark::State& bench) {
  ExportSheet& s = sheet();
  for (auto _ : bench) exportPrintDebugFiles(s.state, s.dialogs);
}
BENCHMARK(BM_ExportPrintDebugFiles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glimra
