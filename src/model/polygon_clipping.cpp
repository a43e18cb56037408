#include "model/polygon_clipping.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <span>
#include <utility>

#include <clipper.hpp>

#include "model/polygon_offset.h"

namespace glimra::PolygonClipping {
namespace {

using Ring = std::vector<Point>;

// The library works on integers; it is exact and fast while coordinates stay below about
// 1e9, so the grid is as fine as that allows, and never coarser than a thousandth of a
// millimetre except for rings of over a kilometre.
constexpr double kFinestGrid = 1e5;
constexpr double kLargestCoordinate = 1e9;
// How far a mitred corner may reach from its vertex, in distances, before it is squared off;
// the same limit our own offset keeps.
constexpr double kMitreLimit = 4;
// How far apart, in grid steps, the two sides of a tip may lie and still be a needle's.
constexpr double kNeedleParting = 2;

class IntegerFrame {
 public:
  explicit IntegerFrame(double largest)
      : scale_(largest > 0 ? std::min(kFinestGrid, kLargestCoordinate / largest) : kFinestGrid) {}

  ClipperLib::Path path(const Ring& ring) const {
    ClipperLib::Path path;
    path.reserve(ring.size());
    for (const Point& p : ring) {
      path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * scale_)),
                        static_cast<ClipperLib::cInt>(std::llround(p.y * scale_)));
    }
    return path;
  }

  Ring ring(const ClipperLib::Path& path) const {
    Ring ring;
    ring.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path) {
      ring.push_back({static_cast<double>(p.X) / scale_, static_cast<double>(p.Y) / scale_});
    }
    return ring;
  }

  double scale() const { return scale_; }

 private:
  double scale_;
};

bool allFinite(const Ring& ring) {
  return std::all_of(ring.begin(), ring.end(), [](Point p) { return isFinite(p); });
}

double largestCoordinate(const std::vector<Ring>& rings) {
  double largest = 0;
  for (const Ring& ring : rings) {
    for (const Point& p : ring) largest = std::max({largest, std::abs(p.x), std::abs(p.y)});
  }
  return largest;
}

// The boundaries of the tree as rings, largest first: every one, or those that are not holes
// (outer rings, and islands inside holes).
std::vector<Ring> ringsOf(const ClipperLib::PolyTree& tree, const IntegerFrame& frame,
                          bool withHoles) {
  std::vector<std::pair<double, Ring>> found;
  for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
    if ((node->IsHole() && !withHoles) || node->IsOpen() || node->Contour.size() < 3) continue;
    found.emplace_back(std::abs(ClipperLib::Area(node->Contour)), frame.ring(node->Contour));
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<Ring> rings;
  rings.reserve(found.size());
  for (auto& entry : found) rings.push_back(std::move(entry.second));
  return rings;
}

std::vector<Ring> outerRings(const ClipperLib::PolyTree& tree, const IntegerFrame& frame) {
  return ringsOf(tree, frame, false);
}

// The path with every tip it runs out to and straight back from (a needle of no width)
// opened to a sliver a few grid steps wide, turning the way the path turns round its
// outside. The library takes such a tip for an inward corner when rounding leaves its turn a
// hair the other way, and cuts the needle short of its tip when pointing one way but not
// the other.
ClipperLib::Path withNeedlesOpened(const ClipperLib::Path& path) {
  const std::size_t n = path.size();
  if (n < 3) return path;
  const double outside = ClipperLib::Orientation(path) ? 1.0 : -1.0;
  ClipperLib::Path opened;
  opened.reserve(n + 4);
  for (std::size_t j = 0; j < n; ++j) {
    const ClipperLib::IntPoint& before = path[ringPrevious(j, n)];
    const ClipperLib::IntPoint& tip = path[j];
    const ClipperLib::IntPoint& after = path[ringNext(j, n)];
    const double ax = static_cast<double>(tip.X - before.X),
                 ay = static_cast<double>(tip.Y - before.Y);
    const double bx = static_cast<double>(after.X - tip.X),
                 by = static_cast<double>(after.Y - tip.Y);
    const double len = std::hypot(ax, ay);
    // A turn back whose way out and way back part by no more than the grid's rounding is a
    // needle all the same: the outline ran straight back before it was rounded to the grid.
    const double parting = std::abs(ax * by - ay * bx) / std::max(len, std::hypot(bx, by));
    if (!(parting <= kNeedleParting) || ax * bx + ay * by >= 0 || !(len > 0)) {
      opened.push_back(tip);
      continue;
    }
    // Two grid steps either side of the tip, across the needle.
    const auto step = [&](double v) {
      return static_cast<ClipperLib::cInt>(std::llround(2 * v / len));
    };
    const ClipperLib::cInt sideX = step(-ay) * static_cast<ClipperLib::cInt>(outside);
    const ClipperLib::cInt sideY = step(ax) * static_cast<ClipperLib::cInt>(outside);
    opened.emplace_back(tip.X - sideX, tip.Y - sideY);
    opened.emplace_back(tip.X + sideX, tip.Y + sideY);
  }
  return opened;
}

void offsetInto(ClipperLib::PolyTree& tree, const ClipperLib::Paths& paths, double delta,
                ClipperLib::JoinType join, double precision) {
  ClipperLib::ClipperOffset offsetter(kMitreLimit, precision);
  offsetter.AddPaths(paths, join, ClipperLib::etClosedPolygon);
  offsetter.Execute(tree, delta);
}

// The library moves every edge of a ring to the side its direction of travel calls outside.
// Where a ring crosses itself, a loop that runs the other way round (a stem traced out and
// back, twisted by the smoothing) would so shrink instead of grow, and the cut would run
// through what it covers. Such a ring is grown as the region it covers (non-zero winding) as
// well, and the two growths united: the region alone would lose the parts of the ring that
// enclose nothing, a stem run out and back along itself. A shrink is of the region alone.
void offsetCoveringInto(ClipperLib::PolyTree& tree, const ClipperLib::Path& path,
                        const ClipperLib::Paths& region, double delta, ClipperLib::JoinType join,
                        double precision) {
  if (delta < 0) return offsetInto(tree, region, delta, join, precision);
  ClipperLib::Clipper clipper;
  for (const ClipperLib::Paths& part : {ClipperLib::Paths{path}, region}) {
    ClipperLib::ClipperOffset offsetter(kMitreLimit, precision);
    offsetter.AddPaths(part, join, ClipperLib::etClosedPolygon);
    ClipperLib::Paths grown;
    offsetter.Execute(grown, delta);
    clipper.AddPaths(grown, ClipperLib::ptSubject, true);
  }
  clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
}

std::vector<Ring> offsetWithJoins(const Ring& ring, double distance, ClipperLib::JoinType join,
                                  double arcTolerance) {
  if (ring.size() < 3 || !std::isfinite(distance) || !allFinite(ring)) return {};
  const IntegerFrame frame(largestCoordinate({ring}) + kMitreLimit * std::abs(distance));
  // The library's own precision where there are no arcs, so mitred growth stays as it was.
  const double precision = join == ClipperLib::jtRound ? arcTolerance * frame.scale() : 0.25;
  const double delta = distance * frame.scale();
  ClipperLib::PolyTree tree;
  try {
    const ClipperLib::Path path = withNeedlesOpened(frame.path(ring));
    ClipperLib::Paths region;
    if (PolygonOffset::firstSelfIntersection(ring)) {
      ClipperLib::SimplifyPolygon(path, region, ClipperLib::pftNonZero);
    }
    if (region.empty()) {
      offsetInto(tree, {path}, delta, join, precision);
    } else {
      offsetCoveringInto(tree, path, region, delta, join, precision);
    }
  } catch (const ClipperLib::clipperException&) {
    return {};
  }
  return outerRings(tree, frame);
}

}  // namespace

std::vector<Ring> offsetOutlines(const Ring& ring, double distance) {
  // Mitred corners have no arcs to follow.
  return offsetWithJoins(ring, distance, ClipperLib::jtMiter, 0);
}

std::vector<Ring> roundOffsetOutlines(const Ring& ring, double distance, double arcTolerance) {
  if (!(arcTolerance > 0)) return {};
  return offsetWithJoins(ring, distance, ClipperLib::jtRound, arcTolerance);
}

namespace {

// The rings on the grid, each running the way that counts as covered.
ClipperLib::Paths coveringPaths(const std::vector<Ring>& rings, const IntegerFrame& frame) {
  ClipperLib::Paths paths;
  paths.reserve(rings.size());
  for (const Ring& ring : rings) {
    if (ring.size() < 3) continue;
    paths.push_back(frame.path(ring));
    if (!ClipperLib::Orientation(paths.back())) ClipperLib::ReversePath(paths.back());
  }
  return paths;
}

// How many paths one call of the library unites. It finds every crossing of every two edges
// in one sweep, and where many rings lie nearly on top of one another (a drawing's blend of
// dozens of copies of one shape, each moved a hair) those crossings run into millions and
// the sweep's ordering of them grows with their square: seconds for a few dozen rings. United
// a few neighbours at a time, each union's outline sheds the edges it covers before the next,
// so no call meets more crossings than a few outlines make.
constexpr std::size_t kPathsUnitedAtOnce = 8;

// The paths by the centres of their boxes, so that a span of them holds neighbours.
struct CentredPath {
  double x = 0;
  double y = 0;
  ClipperLib::Path path;
};

std::vector<CentredPath> centred(ClipperLib::Paths paths) {
  std::vector<CentredPath> result;
  result.reserve(paths.size());
  for (ClipperLib::Path& path : paths) {
    const auto [left, right] = std::minmax_element(
        path.begin(), path.end(),
        [](const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) { return a.X < b.X; });
    const auto [top, bottom] = std::minmax_element(
        path.begin(), path.end(),
        [](const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) { return a.Y < b.Y; });
    const double x = (static_cast<double>(left->X) + static_cast<double>(right->X)) / 2;
    const double y = (static_cast<double>(top->Y) + static_cast<double>(bottom->Y)) / 2;
    result.push_back({x, y, std::move(path)});
  }
  return result;
}

// Orders the span so that its first half holds the paths whose centres lie before the median
// along the axis the centres spread most on, and gives the length of that half.
std::size_t splitAmongNeighbours(std::span<CentredPath> paths) {
  double minX = paths.front().x, maxX = minX, minY = paths.front().y, maxY = minY;
  for (const CentredPath& p : paths) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const bool alongX = maxX - minX >= maxY - minY;
  const std::size_t half = paths.size() / 2;
  std::nth_element(paths.begin(), paths.begin() + static_cast<std::ptrdiff_t>(half), paths.end(),
                   [alongX](const CentredPath& a, const CentredPath& b) {
                     return alongX ? a.x < b.x : a.y < b.y;
                   });
  return half;
}

ClipperLib::Paths unitedBoundaries(std::span<CentredPath> paths);

// The boundaries of each half's union, split among neighbours: together the same region.
ClipperLib::Paths halvesUnited(std::span<CentredPath> paths) {
  const std::size_t half = splitAmongNeighbours(paths);
  ClipperLib::Paths both = unitedBoundaries(paths.first(half));
  ClipperLib::Paths second = unitedBoundaries(paths.subspan(half));
  std::move(second.begin(), second.end(), std::back_inserter(both));
  return both;
}

// The boundaries of the union of the paths, outer ones turning as the paths handed in do and
// holes the other way, which a further union by the non-zero rule takes for the same region.
ClipperLib::Paths unitedBoundaries(std::span<CentredPath> paths) {
  ClipperLib::Paths both;
  if (paths.size() <= kPathsUnitedAtOnce) {
    for (const CentredPath& p : paths) both.push_back(p.path);
  } else {
    both = halvesUnited(paths);
  }
  ClipperLib::Clipper clipper;
  clipper.AddPaths(both, ClipperLib::ptSubject, true);
  ClipperLib::Paths united;
  clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return united;
}

// What the last union of the paths takes in: the paths themselves when one call unites them,
// otherwise the boundaries of each half's union.
ClipperLib::Paths unitedByHalves(ClipperLib::Paths paths) {
  if (paths.size() <= kPathsUnitedAtOnce) return paths;
  std::vector<CentredPath> byCentre = centred(std::move(paths));
  return halvesUnited(byCentre);
}

std::vector<Ring> unitedOutlines(const std::vector<Ring>& rings, bool strictlySimple) {
  for (const Ring& ring : rings) {
    if (!allFinite(ring)) return {};
  }
  const IntegerFrame frame(largestCoordinate(rings));
  ClipperLib::Clipper clipper;
  clipper.StrictlySimple(strictlySimple);
  ClipperLib::PolyTree tree;
  try {
    // Every ring counts as covered whichever way it runs.
    clipper.AddPaths(unitedByHalves(coveringPaths(rings, frame)), ClipperLib::ptSubject, true);
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  } catch (const ClipperLib::clipperException&) {
    return {};
  }
  return outerRings(tree, frame);
}

}  // namespace

std::vector<Ring> unitedOutlines(const std::vector<Ring>& rings) {
  return unitedOutlines(rings, true);
}

std::vector<Ring> unitedOutlinesTouching(const std::vector<Ring>& rings) {
  return unitedOutlines(rings, false);
}

std::vector<Ring> nestedBoundaries(const std::vector<std::vector<Ring>>& levels) {
  double largest = 0;
  for (const std::vector<Ring>& level : levels) {
    if (!std::all_of(level.begin(), level.end(), allFinite)) return {};
    largest = std::max(largest, largestCoordinate(level));
  }
  if (levels.empty()) return {};
  const IntegerFrame frame(largest);
  ClipperLib::PolyTree tree;
  try {
    ClipperLib::Clipper first;
    first.AddPaths(unitedByHalves(coveringPaths(levels.front(), frame)), ClipperLib::ptSubject,
                   true);
    first.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    // What the first level encloses between its rings stays: no ring of the drawing made it.
    ClipperLib::Paths region;
    for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
      if (!node->IsHole() && !node->IsOpen()) region.push_back(node->Contour);
    }
    for (std::size_t level = 1; level < levels.size(); ++level) {
      ClipperLib::Clipper clipper;
      clipper.AddPaths(region, ClipperLib::ptSubject, true);
      clipper.AddPaths(coveringPaths(levels[level], frame), ClipperLib::ptClip, true);
      ClipperLib::Paths next;
      clipper.Execute(level % 2 == 1 ? ClipperLib::ctDifference : ClipperLib::ctUnion, next,
                      ClipperLib::pftNonZero, ClipperLib::pftNonZero);
      region = std::move(next);
    }
    ClipperLib::Clipper last;
    last.StrictlySimple(true);
    last.AddPaths(region, ClipperLib::ptSubject, true);
    last.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  } catch (const ClipperLib::clipperException&) {
    return {};
  }
  return ringsOf(tree, frame, true);
}

}  // namespace glimra::PolygonClipping
