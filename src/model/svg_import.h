#pragma once

#include <QByteArray>
#include <optional>
#include <string_view>
#include <vector>

#include "model/affine_transform.h"
#include "model/cut_path.h"

namespace glimra {

// The shapes an SVG file draws, as subpaths in the unit box (0...1, y down). Without a
// target aspect the drawing is stretched over the whole box; with one (width / height of
// the box the result will fill) it keeps its proportions, centred. Nothing when the file
// draws nothing with an area. Malformed XML keeps the shapes read before the fault; what is
// never drawn (definitions, clip paths, masks, patterns, markers, symbols, display:none)
// is never imported.
std::optional<std::vector<Subpath>> importSVGCutPath(
    const QByteArray& data, std::optional<double> targetAspect = std::nullopt);

// The rectangle of the document's user units (96 an inch) that the import stretches over the
// unit box: its view box, else (0, 0, width, height), else the box of its shapes' anchors and
// handles. A drawing painted from this rectangle onto a box lands where its cut does. Nothing
// when it has no area.
std::optional<Rect> svgSourceRectangle(const QByteArray& data);

AffineTransform parseSVGTransform(std::string_view text);

// A length in user units (pixels) from a number with an optional absolute unit.
std::optional<double> parseSVGLength(std::optional<std::string_view> text);

std::optional<Rect> parseSVGViewBox(std::string_view text);

}  // namespace glimra
