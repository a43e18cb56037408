#pragma once

#include <QImage>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/placement.h"
#include "model/sheet_settings.h"
#include "model/sticker.h"
#include "platform/uuid.h"
#include "state/app_state.h"
#include "ui/canvas/sheet_render_view.h"

namespace glimra {

class ImageCache;

// The document's sheet as the exports draw it, copied out of the application state so that
// a worker can draw it while the user goes on editing: the placements, the stickers they
// show, the sheet settings and the switches that change the drawing.
struct SheetRenderSnapshot {
  std::vector<Placement> placements;
  std::unordered_map<Uuid, Sticker> stickers;  // the placed ones, by ID
  SheetSettings sheetSettings;
  bool showBackground = true;
  bool showCutPreview = true;
  std::string defaultBackgroundPath;
  // The stickers' images decoded already, by file, drawn instead of their files (see
  // SheetRenderView::decodedImages); none for a drawing at full size.
  std::unordered_map<std::string, QImage> decodedImages;
  // Puts the placed stickers' files in place where the library may still be writing them at
  // launch (see AppState::placedStickerFilesReady); called by the worker before it draws.
  std::function<void()> stickerFilesReady;

  // The state's document as it stands, without its selection or editing state.
  static SheetRenderSnapshot of(const AppState& state);

  // The drawing of these values; it must not outlive the snapshot.
  SheetRenderView view() const;
};

// The drawing of the preview a saved layout holds, at most `maxDimension` pixels on its longer
// side, from values copied now. The stickers' images are the copies `images` holds for the
// window, already decoded; only those it lacks are read from their files.
AppState::SheetPreviewDrawing sheetPreviewDrawing(const AppState& state, int maxDimension,
                                                  ImageCache& images);

}  // namespace glimra
