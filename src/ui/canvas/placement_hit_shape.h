#pragma once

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

}  // namespace glimra
