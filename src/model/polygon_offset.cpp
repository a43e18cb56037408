#include "model/polygon_offset.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/polygon_clipping.h"
#include "model/segment_grid.h"

namespace glimra::PolygonOffset {
namespace {

constexpr int kMaxSimplificationPasses = 8;
// Thinning by this much moves no edge further than the clearance allows.
constexpr double kSafeThinning = 0.02;
// The first step of an offset taken in steps: about the size of a traced outline's pixels.
constexpr double kFirstStep = 0.2;
// A grown ring that loops more often than this (the wobble of a noisy traced outline, a
// margin larger than the outline's bays) is grown exactly instead: each split copies the
// ring, and the exact growth of such an outline is the cheaper and the sounder.
constexpr std::size_t kMaxGrowthSplits = 64;
// How deep a bay of the outline, as a share of the distance and at most in millimetres, is
// filled in before an exact growth. A growth covers most of such a bay anyway, and the few
// points left make the exact growth many times cheaper; the cut comes out at most that much
// further from the artwork there.
constexpr double kFilledBayShare = 0.2;
constexpr double kFilledBayLimit = 0.5;
// How many crossings an exact shrink may work through, about, before it is taken in steps
// instead: a few milliseconds' worth.
constexpr double kExactShrinkCrossings = 20000;

struct OffsetEdge {
  Point a;
  Point b;
};

bool allFinite(const std::vector<Point>& points) {
  return std::all_of(points.begin(), points.end(), [](Point p) { return isFinite(p); });
}

// Edge k of the ring moved by `distance` along its normal; an edge too short to have one
// stays where it is.
OffsetEdge shiftedEdge(const std::vector<Point>& ring, std::size_t k, double distance) {
  const Point a = ring[k];
  const Point b = ring[ringNext(k, ring.size())];
  const Point e = b - a;
  const double len = length(e);
  if (!(len > 1e-9)) return {a, b};
  const Point shift = Point{e.y, -e.x} / len * distance;
  return {a + shift, b + shift};
}

bool turnsRightBack(const OffsetEdge& previous, const OffsetEdge& current) {
  const Point u = previous.b - previous.a;
  const Point v = current.b - current.a;
  return std::abs(cross(u, v)) < 1e-9 && dot(u, v) < 0 && length(u) > 1e-9;
}

// Where two consecutive shifted edges meet, held within four distances of the vertex so a
// sharp spike does not run far out.
Point join(const OffsetEdge& previous, const OffsetEdge& current, Point vertex, double limit) {
  const Point u = previous.b - previous.a;
  const Point v = current.b - current.a;
  Point x;
  if (std::abs(cross(u, v)) < 1e-9) {
    x = (previous.b + current.a) * 0.5;
  } else {
    const Point a = previous.a, b = previous.b, c = current.a, d = current.b;
    const double t = cross(a - c, c - d) / cross(a - b, c - d);
    x = a + u * t;
  }
  const Point reach = x - vertex;
  const double len = length(reach);
  if (len > limit) x = vertex + reach * (limit / len);
  return x;
}

// The ring of the joins of every pair of consecutive shifted edges. Where the outline runs
// out to a tip and straight back (a needle of no width), the edges meet nowhere: the ring
// goes round the tip squared off the distance beyond it, as it goes round a sharp spike.
std::vector<Point> joinedRing(const std::vector<Point>& ring, double distance) {
  const std::size_t n = ring.size();
  const double limit = 4 * std::abs(distance);
  std::vector<Point> raw;
  raw.reserve(n);
  // Each shifted edge is made once and kept only until the next vertex's join.
  OffsetEdge previous = shiftedEdge(ring, n - 1, distance);
  for (std::size_t k = 0; k < n; ++k) {
    const OffsetEdge current = shiftedEdge(ring, k, distance);
    if (distance > 0 && turnsRightBack(previous, current)) {
      const Point u = previous.b - previous.a;
      const Point beyond = u / length(u) * distance;
      raw.push_back(previous.b + beyond);
      raw.push_back(current.a + beyond);
    } else {
      raw.push_back(join(previous, current, ring[k], limit));
    }
    previous = current;
  }
  return raw;
}

// Drops points where the ring turns back on itself after a step too small to see.
std::vector<Point> withoutReversalSpikes(const std::vector<Point>& raw) {
  const std::size_t n = raw.size();
  std::vector<Point> kept;
  kept.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const Point f = raw[ringPrevious(k, n)];
    const Point g = raw[k];
    const Point h = raw[ringNext(k, n)];
    const bool turnsBack = dot(g - f, h - g) < 0;
    const bool tinyStep = std::min(distance(f, g), distance(g, h)) < 1e-6;
    if (turnsBack && tinyStep && distance(f, h) > 1e-6) continue;
    kept.push_back(g);
  }
  return kept;
}

// A shrink larger than the outline can take makes edges pass each other and leaves a ring
// that is inverted, turned round or outside the input. Such a ring is refused. Only half
// the vertices must keep the full distance, because the mitre limit legitimately pulls
// sharp tips closer.
bool isPlausibleShrink(const std::vector<Point>& result, const std::vector<Point>& input,
                       double distance, double threshold) {
  const double resultArea = signedArea(result);
  const double inputArea = signedArea(input);
  if ((resultArea > 0 && inputArea < 0) || (resultArea < 0 && inputArea > 0)) return false;
  if (std::abs(resultArea) < threshold * threshold) return false;
  const SegmentGrid grid(input);
  const double clearance = std::abs(distance) - threshold;
  const std::size_t needed = (result.size() + 1) / 2;
  std::size_t clear = 0;
  for (std::size_t i = 0; i < result.size(); ++i) {
    if (!grid.containsEvenOdd(result[i])) return false;
    // Once half are clear the rest need only lie inside; once too few are left to make
    // half, the ring fails whatever they do.
    if (clear < needed && !grid.hasEdgeCloserThan(result[i], clearance)) ++clear;
    if (clear + (result.size() - i - 1) < needed) return false;
  }
  return true;
}

// A vertex that adds nothing: on a nearly straight run within `threshold` of its
// neighbours' chord, or a tiny step on a gentle turn.
bool isNeedless(Point d, Point e, Point c, double threshold) {
  const double h = distance(e, d);
  const double m = distance(c, e);
  const double o = distance(c, d);
  if (!(h > 1e-6) || !(m > 1e-6) || !(o > 1e-6)) return true;
  const double cosTurn = dot(c - e, e - d) / (h * m);
  const double deviation = std::abs(cross(c - d, e - d)) / o;
  if (cosTurn > 0.985 && deviation <= threshold) return true;
  return cosTurn >= 0.85 && std::min(h, m) <= 0.35 * threshold && deviation <= 0.75 * threshold;
}

// Drops, where they lie, the points that deduplicated() leaves out.
void deduplicate(std::vector<Point>& ring) {
  if (ring.empty()) return;
  std::size_t kept = 1;
  for (std::size_t i = 1; i < ring.size(); ++i) {
    if (!(distance(ring[i], ring[kept - 1]) < 1e-6)) ring[kept++] = ring[i];
  }
  if (kept > 1 && distance(ring[kept - 1], ring[0]) < 1e-6) --kept;
  ring.resize(kept);
}

// The outline with its bays no deeper than `depth` closed by chords: a polygon that holds
// the outline and lies within `depth` of it. A walk like a convex hull's takes out each point
// where the outline turns inwards while the chord that replaces it stays within `depth` of
// every point it passes over.
std::vector<Point> withBaysFilled(const std::vector<Point>& outline, double depth) {
  struct Kept {
    Point point;
    double covered;  // how far the chord to the next kept point lies from the points it skips
  };
  // Points turn inwards where the turn has the sign of the outline's area.
  const double inwards = signedArea(outline) > 0 ? 1.0 : -1.0;
  std::vector<Kept> kept;
  kept.reserve(outline.size());
  for (const Point& p : outline) {
    while (kept.size() >= 2) {
      const Kept& before = kept[kept.size() - 2];
      const Kept& last = kept.back();
      if (!(cross(last.point - before.point, p - last.point) * inwards > 0)) break;
      const double covered = std::max(before.covered, last.covered) +
                             pointSegmentDistance(last.point, before.point, p);
      if (covered > depth) break;
      kept.pop_back();
      kept.back().covered = covered;
    }
    kept.push_back({p, 0});
  }
  std::vector<Point> filled;
  filled.reserve(kept.size());
  for (const Kept& k : kept) filled.push_back(k.point);
  return filled;
}

// The outline grown (positive `distance`) or shrunk in steps, each a few times the last, with
// the ring thinned between them and the next step made up for it. The exact offset works on
// every corner at once, and on an outline of thousands of fine corners a large distance makes
// each overlap hundreds of others (a shrink of 10 mm spikes every bump of a traced edge 10 mm
// inwards); a small first step rounds the fine corners away, and what is left overlaps
// little. A shrink that parts the outline goes on with its largest piece. Nothing when a step
// leaves nothing.
std::vector<Point> steppedOffset(const std::vector<Point>& outline, double distance) {
  const double sign = distance > 0 ? 1.0 : -1.0;
  const double total = std::abs(distance);
  std::vector<Point> ring = outline;
  double reached = 0;
  double step = kFirstStep;
  while (reached < total) {
    // A last step shorter than this one is taken with it.
    const double target = total - reached < 2 * step ? total : reached + step;
    const double madeUp = reached > 0 ? kSafeThinning : 0;
    std::vector<std::vector<Point>> outlines =
        PolygonClipping::offsetOutlines(ring, sign * (target - reached + madeUp));
    if (outlines.empty()) return {};
    ring = std::move(outlines.front());
    reached = target;
    if (reached < total) ring = simplified(ring, kSafeThinning);
    step *= 3;
  }
  return ring;
}

// About how many crossings the exact shrink of the outline by `distance` works through: at
// each corner that turns outwards it runs back to the corner and out again, a spike as long
// as the distance, which crosses the spikes of the corners that near on either side.
double exactShrinkCrossings(const std::vector<Point>& outline, double distance) {
  double perimeter = 0;
  for (std::size_t i = 0; i < outline.size(); ++i)
    perimeter += glimra::distance(outline[i], outline[ringNext(i, outline.size())]);
  if (!(perimeter > 0)) return 0;
  const double corners = static_cast<double>(outline.size());
  return corners * corners * std::abs(distance) / perimeter;
}

// The exact offset of `outline`, run as `model` runs and starting near its start, as the
// joined ring does; thinned where that keeps it clear of the outline. A shrink that parts the
// outline keeps its largest piece, as the splitting does; one that would cross itself at too
// many spikes is taken in steps, which keep it the distance inside, give or take a thinning.
// Nothing when the offset leaves nothing.
std::vector<Point> exactRing(const std::vector<Point>& outline, const std::vector<Point>& model,
                             double distance) {
  if (distance > 0) {
    // Grown from a polygon that holds the outline, the ring keeps at least the distance
    // from it; only the rounding of the corners is left to check.
    const double bays = std::min(kFilledBayShare * distance, kFilledBayLimit);
    std::vector<std::vector<Point>> grown =
        PolygonClipping::offsetOutlines(withBaysFilled(outline, bays), distance);
    if (!grown.empty()) {
      std::vector<Point> thinned = simplified(grown.front(), kSafeThinning);
      if (keepsClearance(thinned, outline, distance)) return alignedTo(std::move(thinned), model);
      if (keepsClearance(grown.front(), outline, distance))
        return alignedTo(std::move(grown.front()), model);
    }
    std::vector<Point> stepped = steppedOffset(outline, distance);
    if (keepsClearance(stepped, outline, distance)) return alignedTo(std::move(stepped), model);
  } else if (distance < 0 && exactShrinkCrossings(outline, distance) > kExactShrinkCrossings) {
    // Every step keeps inside the last, so the ring keeps at least the distance inside the
    // outline, thinned first and the thinning made up: the fine corners of a traced edge
    // are what makes even the first step costly.
    std::vector<Point> stepped =
        steppedOffset(simplified(outline, kSafeThinning), distance - kSafeThinning);
    if (stepped.size() < 3) return {};
    return alignedTo(std::move(stepped), model);
  }
  std::vector<std::vector<Point>> outlines = PolygonClipping::offsetOutlines(outline, distance);
  if (outlines.empty()) return {};
  std::vector<Point> exact = alignedTo(std::move(outlines.front()), model);
  if (distance > 0) {
    std::vector<Point> thinned = simplified(exact, kSafeThinning);
    if (keepsClearance(thinned, outline, distance)) return thinned;
  }
  return exact;
}

// The grown ring after splitting, thinned; where the joins or the thinning cut into the
// artwork, thinned less, and where even that does not keep clear, the exact offset of the
// artwork.
std::vector<Point> grownRing(const std::vector<Point>& split, const std::vector<Point>& ring,
                             const std::vector<Point>& artwork, double distance, double threshold) {
  std::vector<Point> result = simplified(split, threshold);
  if (keepsClearance(result, artwork, distance)) return result;
  if (threshold > kSafeThinning) {
    result = simplified(split, kSafeThinning);
    if (keepsClearance(result, artwork, distance)) return result;
  }
  return exactRing(artwork, ring, distance);
}

// The shrunk ring after splitting, thinned; nothing when the shrink is more than the polygon
// takes. Thinning may make a shallow crossing, which a second splitting removes. Where the
// joined edges give no sound ring (thin spikes whose walls pass each other, loops the
// splitting leaves turned round), the polygon may still hold an inset, and its exact one is
// taken: the polygon's outline would be no shrink at all.
std::vector<Point> shrunkRing(const std::vector<Point>& split, const std::vector<Point>& input,
                              double distance, double threshold) {
  std::vector<Point> result = simplified(split, threshold);
  if (result.size() < 3 || !isPlausibleShrink(result, input, distance, threshold))
    return exactRing(input, input, distance);
  if (!firstSelfIntersection(result)) return result;
  result = removingSelfIntersections(std::move(result));
  if (result.size() >= 3 && !firstSelfIntersection(result)) return result;
  return exactRing(input, input, distance);
}

}  // namespace

double signedArea(const std::vector<Point>& points) {
  const std::size_t n = points.size();
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point p = points[i];
    const Point q = points[ringNext(i, n)];
    sum += (q.x - p.x) * (q.y + p.y);
  }
  return 0.5 * sum;
}

std::vector<Point> alignedTo(std::vector<Point> ring, const std::vector<Point>& model) {
  if (ring.empty() || model.empty()) return ring;
  if ((signedArea(ring) > 0) != (signedArea(model) > 0)) std::reverse(ring.begin(), ring.end());
  const auto nearest = std::min_element(ring.begin(), ring.end(), [&](Point a, Point b) {
    return distance(a, model.front()) < distance(b, model.front());
  });
  std::rotate(ring.begin(), nearest, ring.end());
  return ring;
}

std::vector<Point> deduplicated(const std::vector<Point>& points) {
  std::vector<Point> kept = points;
  deduplicate(kept);
  return kept;
}

std::vector<Point> simplified(const std::vector<Point>& points, double threshold) {
  std::vector<Point> ring = deduplicated(points);
  if (ring.size() < 4) return ring;
  std::vector<bool> removed;
  for (int pass = 0; pass < kMaxSimplificationPasses; ++pass) {
    const std::size_t n = ring.size();
    // Each vertex is judged against its neighbours as they were when the pass began, so
    // two neighbours must never both go in one pass: on a finely sampled curve every
    // vertex qualifies and the whole ring would vanish at once.
    removed.assign(n, false);
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0 && removed[i - 1]) continue;
      if (i == n - 1 && removed[0]) continue;
      removed[i] = isNeedless(ring[ringPrevious(i, n)], ring[i], ring[ringNext(i, n)], threshold);
      any = any || removed[i];
    }
    if (!any) return ring;
    // The ring is thinned where it lies, so a pass copies nothing.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (!removed[i]) ring[kept++] = ring[i];
    }
    ring.resize(kept);
    deduplicate(ring);
    if (ring.size() <= 3) return ring;
  }
  return ring;
}

std::vector<Point> offset(const std::vector<Point>& points, double distance) {
  return offset(points, distance, points);
}

std::vector<Point> offset(const std::vector<Point>& points, double distance,
                          const std::vector<Point>& artwork) {
  if (points.size() < 3) return {};
  if (std::abs(distance) < 1e-9) return points;
  if (!std::isfinite(distance) || !allFinite(points) || !allFinite(artwork)) return {};
  // A repeated point would make a zero-length edge whose join cuts its corner off.
  std::vector<Point> ring = deduplicated(points);
  if (ring.size() < 3) return {};
  // In the working order the normal (e.y, -e.x) of every edge points out of the polygon.
  const bool reversed = signedArea(ring) > 0;
  if (reversed) std::reverse(ring.begin(), ring.end());

  const double threshold = std::min(0.12, std::max(0.025, 0.02 * std::abs(distance)));
  // The joined ring goes as soon as it is split: a ring of thousands of points passes through
  // several copies, and keeping them all would page in fresh memory each time. The split
  // ring stays until the result is settled, for a thinning that cuts in is done again.
  std::vector<Point> joined = withoutReversalSpikes(joinedRing(ring, distance));
  std::vector<Point> result;
  if (distance > 0) {
    const std::vector<Point>& clearOf = artwork.size() < 3 ? ring : artwork;
    const std::optional<std::vector<Point>> split =
        removingSelfIntersections(std::move(joined), kMaxGrowthSplits);
    result = split ? grownRing(*split, ring, clearOf, distance, threshold)
                   : exactRing(clearOf, ring, distance);
  } else {
    result = shrunkRing(removingSelfIntersections(std::move(joined)), ring, distance, threshold);
  }
  if (result.empty()) return {};
  if (reversed) std::reverse(result.begin(), result.end());
  return result;
}

}  // namespace glimra::PolygonOffset
