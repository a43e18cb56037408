#pragma once

#include <QString>
#include <optional>

namespace glimra {

class AppState;
class Dialogs;

// The File menu's exports of the sheet open now. Each asks for a place, renders, writes
// atomically and reports a failure in an "Export Failed" alert; success shows nothing and
// the document is never changed.
void exportSheetAsPNG(const AppState& state, Dialogs& dialogs);
void exportSheetAsPDF(const AppState& state, Dialogs& dialogs);
void exportPrintDebugFiles(const AppState& state, Dialogs& dialogs);

// The sheet as it prints, at three pixels per sheet point, as a PNG at `path`; the message to
// show when it could not be rendered or written.
std::optional<QString> renderSheetPNG(const QString& path, const AppState& state);
// The sheet as a one-page PDF whose page has the sheet's real size (4 x 7 in is 288 x 504
// points), drawn as vectors where the sheet is drawn so; the message to show on failure.
std::optional<QString> renderSheetPDF(const QString& path, const AppState& state);

}  // namespace glimra
