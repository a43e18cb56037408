/*
 * Copies what a drawing of the sheet needs out of the application state, so that it can run later
 * without reading that state. The exports and the print request take the copy from of() and draw
 * from it on a worker. The preview also adds images the window has already decoded, then hands
 * back a closure that draws when called.
 */
#include "app/sheet_render_snapshot.h"

#include <set>

#include "library/image_cache.h"
#include "model/sheet_background_path.h"
#include "state/placed_stickers.h"
#include "ui/canvas/sheet_preview_png.h"

namespace glimra {

SheetRenderSnapshot SheetRenderSnapshot::of(const AppState& state) {
  // decodedImages stays empty here, so view() passes a null pointer for it.
  SheetRenderSnapshot snapshot;
  snapshot.placements = state.placements();
  snapshot.stickers = placedStickers(state);
  snapshot.sheetSettings = state.sheetSettings();
  snapshot.showBackground = state.showBackground();
  snapshot.showCutPreview = state.showCutPreview();
  snapshot.defaultBackgroundPath = glimra::defaultBackgroundPath(state.defaults());
  snapshot.stickerFilesReady = state.placedStickerFilesReady();
  return snapshot;
}

SheetRenderView SheetRenderSnapshot::view() const {
  // Static so that the empty selection outlives this call, should the view refer to it.
  static const std::set<Uuid> noSelection;
  return {SheetScene{
              .placements = placements,
              .stickers = stickerLookup(stickers),
              .sheetSettings = sheetSettings,
              .selection = noSelection,
              .showBackground = showBackground,
              .showCutPreview = showCutPreview,
          },
          defaultBackgroundPath, decodedImages.empty() ? nullptr : &decodedImages};
}

AppState::SheetPreviewDrawing sheetPreviewDrawing(const AppState& state, int maxDimension,
                                                  ImageCache& images) {
  SheetRenderSnapshot sheet = SheetRenderSnapshot::of(state);
  for (const auto& [id, sticker] : sheet.stickers) {
    // Stickers that share a file need only one lookup.
    if (!sticker.fileURL || sheet.decodedImages.contains(*sticker.fileURL)) continue;
    if (std::optional<QImage> image = images.cached(QString::fromStdString(*sticker.fileURL)))
      sheet.decodedImages.emplace(*sticker.fileURL, std::move(*image));
  }
  // The view is made inside the closure, so it refers to the snapshot the closure owns, not to the
  // local one moved from here.
  return [sheet = std::move(sheet), maxDimension] {
    return renderSheetPreviewPNG(sheet.view(), maxDimension);
  };
}

}  // namespace glimra
