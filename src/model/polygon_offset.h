#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "model/geometry_types.h"

namespace glimra {

// Grows or shrinks a closed polygon by a signed distance and cleans the result so that it
// can be cut: the core of a sticker's cut margin. Polygons are closed rings (the last point
// connects back to the first) in millimetres, so the fixed thresholds below are
// millimetres too.
namespace PolygonOffset {

// The crossing of the edge from points[first] to points[first + 1] with the edge from
// points[second] to the point after it.
struct SelfIntersection {
  std::size_t first = 0;
  std::size_t second = 0;
  Point point;
};

// How much closer than the distance a grown ring may come to its input: a cut may come at
// most 0.05 mm closer to the artwork than its margin, and the rest is left for the curves
// between the points of a flattened outline.
inline constexpr double kClearanceTolerance = 0.048;

// The offset ring in the input's direction of travel: positive distances move every edge
// outwards, negative ones inwards. Empty when nothing usable remains, including when a
// shrink is larger than the polygon can take; non-finite input gives nothing. The ring
// never crosses itself, and a grown ring keeps clearance of its input (keepsClearance()):
// where the joined edges cannot give such a ring (walls of a narrow gap passing each
// other, loops left by the splitting, chords of the thinning cutting in), the exact
// offset of the polygon is taken.
std::vector<Point> offset(const std::vector<Point>& points, double distance);

// The same, for a polygon that approximates an outline: a grown ring keeps clear of
// `artwork`, the outline followed more closely, rather than of the polygon itself.
std::vector<Point> offset(const std::vector<Point>& points, double distance,
                          const std::vector<Point>& artwork);

// Whether `grown` is a cut that keeps off the polygon `input`: no self-crossing, no point of
// it on an edge of its own that does not end there, `input` inside it, and every point of it
// at least `distance` less kClearanceTolerance from every point of `input`.
bool keepsClearance(const std::vector<Point>& grown, const std::vector<Point>& input,
                    double distance);

// Half the sum of (x1 - x0) * (y1 + y0) over every edge: negative for (0, 0), (1, 0),
// (1, 1), (0, 1).
double signedArea(const std::vector<Point>& points);

// `ring` turned to run as `model` does and to start at its point nearest the model's start.
std::vector<Point> alignedTo(std::vector<Point> ring, const std::vector<Point>& model);

// Without points closer than 1e-6 to the last one kept, nor a last point that closes onto
// the first.
std::vector<Point> deduplicated(const std::vector<Point>& points);

// The first crossing of two non-adjacent edges, in the order of the first edge and then of
// the second.
std::optional<SelfIntersection> firstSelfIntersection(const std::vector<Point>& points);

// Whether an edge of `ring` crosses an edge of `other`, as firstSelfIntersection() counts a
// crossing: edges that touch at an end or run along one line do not cross.
bool crossesRing(const std::vector<Point>& ring, const std::vector<Point>& other);

// Splits the ring at each crossing and keeps the larger loop, until no crossing remains.
// A caller done with the ring hands it over, and its room is free again before the
// splitting begins.
std::vector<Point> removingSelfIntersections(std::vector<Point> points);

// The same, but nothing when more than `maxSplits` splits would be needed: each split
// copies the ring, and a caller with a better way for rings that loop hundreds of times
// gives up early.
std::optional<std::vector<Point>> removingSelfIntersections(std::vector<Point> points,
                                                            std::size_t maxSplits);

// Without vertices that lie within `threshold` of a nearly straight run, or that make a
// tiny step on a gentle turn.
std::vector<Point> simplified(const std::vector<Point>& points, double threshold);

}  // namespace PolygonOffset
}  // namespace glimra
