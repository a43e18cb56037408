#include "app/sheet_export.h"

#include <qcoro/qcorotask.h>

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <algorithm>

#include "model/sheet_background_path.h"
#include "model/sheet_units.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/worker_pool.h"
#include "render/output_units.h"
#include "render/png_data.h"
#include "render/print_debug_files.h"
#include "state/app_state.h"
#include "state/delayed_busy_cursor.h"
#include "state/placed_stickers.h"
#include "state/print_request_builder.h"
#include "ui/canvas/sheet_preview_png.h"
#include "ui/canvas/sheet_render_view.h"

namespace glimra {

namespace {

constexpr double kPNGScale = 3;

void showExportFailed(Dialogs& dialogs, const QString& text) {
  Alert alert;
  alert.style = Alert::Style::warning;
  alert.message = QStringLiteral("Export Failed");
  alert.informativeText = text;
  dialogs.runAlert(alert);
}

std::optional<QString> chooseSheetFile(const AppState& state, Dialogs& dialogs,
                                       const QString& title, const QString& suffix) {
  SavePanel panel;
  panel.title = title;
  panel.suggestedName = state.documentTitle() + QStringLiteral(" - Sheet");
  panel.allowedSuffixes = {suffix};
  return dialogs.chooseSaveLocation(panel);
}

// Runs `render` on the worker with the busy cursor from half a second on, and shows its
// failure message, if any.
template <class Render>
QCoro::Task<> renderOnWorker(Dialogs& dialogs, WorkerPool& worker, Render render) {
  std::optional<QString> failure;
  {
    const DelayedBusyCursor busy;
    failure = co_await worker.run(std::move(render));
  }
  if (failure) showExportFailed(dialogs, *failure);
}

}  // namespace

std::optional<QString> renderSheetPNG(const QString& path, const SheetRenderSnapshot& sheet) {
  // The paper covers the whole picture, so it is written without an alpha channel: a quarter
  // less to compress.
  const auto png =
      pngData(renderSheetImage(sheet.view(), kPNGScale).convertToFormat(QImage::Format_RGB32));
  if (!png) return QStringLiteral("Could not render sheet to PNG.");
  try {
    writeFileAtomically(path, *png);
  } catch (const FileError& error) {
    return QString::fromUtf8(error.what());
  }
  return std::nullopt;
}

std::optional<QString> renderSheetPDF(const QString& path, const SheetRenderSnapshot& sheet) {
  const QString failed = QStringLiteral("Could not render sheet to PDF.");
  const Size points = sheet.sheetSettings.sizePoints();
  const QSizeF size(points.width, points.height);
  if (!(size.width() > 0) || !(size.height() > 0)) return failed;
  // The sheet's points are 96 to the inch and the page's 72: the page takes the sheet's real
  // size, so a print at 100 % matches the paper, and the drawing is scaled onto it.
  const double scale = kPointsPerInch / kSheetPointsPerInch;
  const SheetRenderView view = sheet.view();
  bool written = false;
  try {
    writeFileAtomically(path, [&](QIODevice& file) {
      QPdfWriter writer(&file);
      // One device unit per page point.
      writer.setResolution(int(kPointsPerInch));
      writer.setPageSize(QPageSize(size * scale, QPageSize::Point, {}, QPageSize::ExactMatch));
      writer.setPageMargins(QMarginsF(0, 0, 0, 0));
      QPainter painter;
      if (!painter.begin(&writer)) return;
      painter.scale(scale, scale);
      view.paint(painter);
      written = painter.end();
    });
  } catch (const FileError&) {
    return failed;
  }
  if (!written) return failed;
  return std::nullopt;
}

namespace {

// Asks where to write, then renders a copy of the sheet taken now on the worker. The texts
// are taken by value: a coroutine outlives the temporaries its callers pass.
QCoro::Task<> exportSheet(const AppState& state, Dialogs& dialogs, WorkerPool& worker,
                          QString title, QString extension,
                          std::optional<QString> (*render)(const QString&,
                                                           const SheetRenderSnapshot&)) {
  const auto path = chooseSheetFile(state, dialogs, title, extension);
  if (!path) co_return;
  // A typed size or a packing given before the export is drawn with it.
  const QPointer<const AppState> shown(&state);
  co_await state.pendingEditsLanded();
  if (!shown) co_return;
  co_await renderOnWorker(dialogs, worker,
                          [path = *path, sheet = SheetRenderSnapshot::of(*shown), render] {
                            if (sheet.stickerFilesReady) sheet.stickerFilesReady();
                            return render(path, sheet);
                          });
}

}  // namespace

QCoro::Task<> exportSheetAsPNG(const AppState& state, Dialogs& dialogs, WorkerPool& worker) {
  return exportSheet(state, dialogs, worker, QStringLiteral("Export Sheet as PNG"),
                     QStringLiteral("png"), &renderSheetPNG);
}

QCoro::Task<> exportSheetAsPDF(const AppState& state, Dialogs& dialogs, WorkerPool& worker) {
  return exportSheet(state, dialogs, worker, QStringLiteral("Export Sheet as PDF"),
                     QStringLiteral("pdf"), &renderSheetPDF);
}

QCoro::Task<> exportPrintDebugFiles(const AppState& state, Dialogs& dialogs, WorkerPool& worker) {
  OpenPanel panel;
  panel.title = QStringLiteral("Export Print Debug Files");
  panel.chooseFolders = true;
  panel.message =
      QStringLiteral("Choose a folder for the print JPEG, cut SVG, PLT, and toolpath SVG.");
  panel.prompt = QStringLiteral("Export");
  const QStringList folders = dialogs.chooseFilesToOpen(panel);
  if (folders.isEmpty()) co_return;
  std::vector<Placement> placements = state.placements();
  std::erase_if(placements, [](const Placement& placement) { return !placement.visible; });
  co_await renderOnWorker(
      dialogs, worker,
      [folder = folders.front(), placements = std::move(placements),
       settings = state.sheetSettings(), stickers = placedStickers(state),
       showBackground = state.showBackground(),
       defaultBackground = defaultBackgroundPath(state.defaults()),
       baseName = sanitizedFileBaseName(state.documentTitle().toStdString())]() mutable {
        // Taken here, where telling whether the sheet's background file is an image reads it,
        // which the window's thread never does.
        PrintRequestInputs inputs =
            sheetRenderInputs(std::move(placements), std::move(settings), std::move(stickers),
                              showBackground, defaultBackground);
        const PrintDebugSheet sheet{std::move(inputs.placements), std::move(inputs.settings),
                                    std::move(inputs.backgroundPath),
                                    std::move(inputs.backgroundColorHex),
                                    stickerLookup(inputs.stickers)};
        return writePrintDebugFiles(folder, baseName, sheet);
      });
}

}  // namespace glimra
