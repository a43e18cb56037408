#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "model/placement.h"
#include "ui/kit/appearance.h"

namespace glimra {

struct SheetScene;

// One placement's artwork, drawn in its box's own frame ((0, 0) at the top-left corner,
// w x h sheet points; placementBoxTransform puts it on the sheet): the sticker's image laid
// out by RasterCoverLayout, or a placeholder tile when the sticker is missing or has no
// image file.
struct PlacementContentView {
  const SheetScene& scene;
  const Placement& placement;

  // `image` is the sticker's image as the caller loaded it; a null image (still loading or
  // unreadable) draws nothing. `clip`, when given, is the artwork's clip as
  // RasterCoverLayout::clipPath gave it for this placement and sticker.
  void paint(QPainter& painter, const QImage& image, Appearance appearance,
             const QPainterPath* clip = nullptr) const;
  // The tile standing in for a sticker without an image; `name` is absent when the sticker
  // itself is missing.
  static void paintPlaceholder(QPainter& painter, QSizeF size, const QString* name,
                               Appearance appearance);
};

}  // namespace glimra
