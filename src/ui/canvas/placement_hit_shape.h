#pragma once

#include <QPainterPath>
#include <optional>
#include <vector>

#include "model/cut_path.h"
#include "model/geometry_types.h"
#include "model/placement.h"
#include "model/sticker.h"

namespace glimra {

// The outlines a placement takes clicks inside: a sticker cropped to a cut line of its own
// takes them only inside its artwork's clip; otherwise (none) the whole box does.
std::optional<std::vector<CutPath>> hitCropPaths(const Placement& placement,
                                                 const Sticker* sticker);

// Whether a sheet point hits the placement: inside its turned box and, when cropped, inside
// its outline (non-zero rule).
bool placementHit(const Placement& placement, const Sticker* sticker, Point sheetPoint);

// The same with the clip of the placement's artwork (in its box's frame) as the canvas has
// worked it out, which for a detailed drawing takes far longer than a click may: a cropped
// placement whose clip is not known yet takes clicks on its whole box.
bool placementHit(const Placement& placement, const Sticker* sticker, Point sheetPoint,
                  const std::optional<QPainterPath>& knownClip);

}  // namespace glimra
