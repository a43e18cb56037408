#pragma once

#include <QImage>
#include <QPainter>
#include <string>
#include <unordered_map>

#include "model/sheet_scene.h"

namespace glimra {

// The sheet as it prints, without any editing chrome: the paper, the background image, the
// visible placements' artwork and, where they apply, the peel-tab icons and the cut lines.
// Every off-screen rendering of a sheet draws this: the preview stored in saved documents
// and the PNG and PDF exports.
struct SheetRenderView {
  SheetScene scene;                   // kept no longer than the scene may be (see SheetScene)
  std::string defaultBackgroundPath;  // the user's default background image, or empty
  // Sticker images decoded already, by file, drawn as they are rather than read again; kept
  // no longer than the view. For drawings small enough for the window's own copies.
  const std::unordered_map<std::string, QImage>* decodedImages = nullptr;

  // Paints the sheet in sheet points (96 per inch) with its top-left corner at the
  // painter's origin; scale the painter for other resolutions. Images not decoded already
  // are read from disk now; whatever does not load is left out and the rest is drawn.
  void paint(QPainter& painter) const;
};

}  // namespace glimra
