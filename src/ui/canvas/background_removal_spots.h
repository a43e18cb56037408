#pragma once

#include <vector>

#include "model/placement.h"
#include "ui/canvas/canvas_view_geometry.h"
#include "ui/kit/work_badge.h"

namespace glimra {

class LibraryManager;

// Where the canvas shows a Remove Background at work: over every placement of a sticker whose
// background is being removed, in canvas coordinates at `view`.
std::vector<WorkBadges::Spot> backgroundRemovalSpots(const std::vector<Placement>& placements,
                                                     LibraryManager& library,
                                                     const CanvasViewGeometry& view);

}  // namespace glimra
