#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <optional>

#include "app/sheet_render_snapshot.h"

namespace glimra {

class AppState;
class Dialogs;
class WorkerPool;

// The File menu's exports of the sheet open now. Each asks for a place, takes the sheet as it
// is then, and renders and writes atomically on `worker` while the window goes on answering,
// showing the busy cursor when that takes over half a second. A failure shows an "Export
// Failed" alert; success shows nothing and the document is never changed. `dialogs` must
// outlive the export.
QCoro::Task<> exportSheetAsPNG(const AppState& state, Dialogs& dialogs, WorkerPool& worker);
QCoro::Task<> exportSheetAsPDF(const AppState& state, Dialogs& dialogs, WorkerPool& worker);
QCoro::Task<> exportPrintDebugFiles(const AppState& state, Dialogs& dialogs, WorkerPool& worker);

// The sheet as it prints, at three pixels per sheet point, as a PNG at `path`; the message to
// show when it could not be rendered or written. Safe on any thread.
std::optional<QString> renderSheetPNG(const QString& path, const SheetRenderSnapshot& sheet);
// The sheet as a one-page PDF whose page has the sheet's real size (4 x 7 in is 288 x 504
// points), drawn as vectors where the sheet is drawn so; the message to show on failure. Safe
// on any thread.
std::optional<QString> renderSheetPDF(const QString& path, const SheetRenderSnapshot& sheet);

}  // namespace glimra
