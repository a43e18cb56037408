#include "app/sheet_print_request.h"

#include <QPointer>

#include "app/sheet_render_snapshot.h"
#include "platform/worker_pool.h"
#include "state/print_request_builder.h"

namespace glimra {

PrintJobRequest printRequestOf(const SheetRenderSnapshot& sheet) {
  // A sticker placed while the launch still writes the library's images may not have its file
  // yet: it is put in place first, or the sheet would be drawn without it.
  if (sheet.stickerFilesReady) sheet.stickerFilesReady();
  return buildPrintRequest(sheetRenderInputs(sheet.placements, sheet.sheetSettings, sheet.stickers,
                                             sheet.showBackground, sheet.defaultBackgroundPath));
}

QCoro::Task<PrintJobRequest> drawPrintRequest(const AppState& state, WorkerPool& worker) {
  // A typed size or a packing given before Print & Cut is printed with it.
  const QPointer<const AppState> shown(&state);
  co_await state.pendingEditsLanded();
  if (!shown) co_return PrintJobRequest{};
  // Taken before the next suspension: the state goes on changing while the sheet is drawn.
  SheetRenderSnapshot sheet = SheetRenderSnapshot::of(*shown);
  co_return co_await worker.run([sheet = std::move(sheet)] { return printRequestOf(sheet); });
}

}  // namespace glimra
