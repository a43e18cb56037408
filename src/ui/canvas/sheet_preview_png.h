#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

#include "render/png_data.h"

namespace glimra {

struct SheetRenderView;

// The sheet drawn by `view` at `scale` pixels per sheet point (never enlarged
// beyond that), its fractional size rounded to whole pixels. A null image when the sheet
// has no area, the scale is not positive, or the image would be unreasonably large.
QImage renderSheetImage(const SheetRenderView& view, double scale);

// The sheet as a PNG whose longer side is at most `maxDimension` pixels, for the preview
// stored in saved documents and templates; never larger than the sheet in points. Nothing
// when the sheet has no area or the image cannot be made or encoded.
std::optional<QByteArray> renderSheetPreviewPNG(const SheetRenderView& view, int maxDimension);

}  // namespace glimra
