#pragma once

#include <QByteArray>
#include <QPainterPath>
#include <QRectF>
#include <optional>
#include <vector>

#include "model/cut_path.h"
#include "model/sticker.h"
#include "model/sticker_cut_layer.h"

class QPainter;

namespace glimra {

// The sticker's image, shrunk to fit `maximumSide` pixels (never enlarged), with its visible
// cut layers stroked over it, on a transparent canvas 8 % larger than the image, as PNG.
// Nothing when the sticker has no readable image file or a bitmap cannot be made.
std::optional<QByteArray> stickerPreviewPNG(const Sticker& sticker, double maximumSide);

// Strokes the visible layers' paths laid into `rect`: kiss cuts solid orange, perforations
// green and dashed 8 on 5 off, with round joins and caps. The painter's state is kept.
void strokeCutLayers(QPainter& painter, const std::vector<StickerCutLayer>& layers,
                     const QRectF& rect);

// The cut path's unit box laid onto `rect` (y down in both); every subpath with a node,
// its segments as cubics.
QPainterPath cutPathBezier(const CutPath& path, const QRectF& rect);

}  // namespace glimra
