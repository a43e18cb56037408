#pragma once

#include <cstddef>
#include <vector>

#include "model/geometry_types.h"

namespace glimra {

// How far apart two cuts must lie for the knife to keep them apart, in millimetres: its cut
// strays about a tenth of a millimetre either side of the path it is sent, so two cuts
// nearer each other than this may run into each other and cut free the sliver between.
inline constexpr double kKnifeSeparation = 0.2;

// One cut of a grown layer: a ring of its own, or the outline of rings that overlapped.
struct UnitedRing {
  std::vector<Point> points;
  std::vector<std::size_t> members;  // the indices of the rings it stands for, lowest first
};

// The rings with every group of overlapping ones (crossing, one inside another, or nearer
// each other than kKnifeSeparation) replaced by the outer boundary of their union, the gaps
// narrower than that between them filled, so that no cut runs through another's piece and the
// knife cuts no sliver free between two. Rings that overlap nothing are kept exactly as they
// are. `pieces[i]` is what ring i was grown around: where a ring touches itself or runs back
// along its own edge the union can part off a region beside the outline, and a united
// outline that holds none of its group's pieces is left out, whatever its size: cut round, it
// would only free a scrap of blank backing. The result follows the rings' order by their
// first member; a united outline runs in the direction of its first ring and starts near it.
std::vector<UnitedRing> unitingOverlaps(std::vector<std::vector<Point>> rings,
                                        const std::vector<std::vector<Point>>& pieces);

}  // namespace glimra
