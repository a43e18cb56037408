#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <optional>
#include <vector>

#include "model/cut_path.h"
#include "model/placement.h"
#include "model/sticker.h"

namespace glimra {

// How a sticker's image fills its placement's box: it covers the box keeping its aspect
// ratio (a drawing is stretched over it, as its cut is; artworkFillSize), is scaled by the
// placement's artwork scale and shifted by its artwork offset, and shows only through a fixed
// window: the box, or the cut outline grown by 1 mm when the sticker is cropped to its cut line.
// The canvas, previews and exports all draw artwork through this, so they crop and shift it
// identically.
//
// Drawing happens in the box's own frame: (0, 0) at its top-left corner, w x h sheet points
// (see placementBoxTransform).
struct RasterCoverLayout {
  const Placement& placement;
  const Sticker& sticker;

  // Whether the artwork is clipped to the sticker's cut outlines grown, whose growth is
  // costly for a detailed drawing, rather than to the box.
  bool cropsToCutLines() const;
  // The outlines the artwork is clipped to; nothing when it is clipped to the box.
  std::optional<std::vector<CutPath>> clipOutlines() const;
  // The clip in the box's frame, with the non-zero fill rule.
  QPainterPath clipPath() const;
  // Where the whole image lands in the box's frame once filled, scaled and shifted.
  QRectF imageRect(QSizeF imageSize) const;

  void paint(QPainter& painter, const QImage& image) const;
  // The same with the clip as clipPath() gave it before: callers that draw one placement
  // again and again keep the clip, whose outline growth is costly.
  void paint(QPainter& painter, const QImage& image, const QPainterPath& clip) const;
};

// Maps the placement box's own frame onto the sheet: rotated about its centre by the
// placement's rotation, with its centre at the placement's position.
QTransform placementBoxTransform(const Placement& placement);

}  // namespace glimra
