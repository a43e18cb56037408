#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "model/cut_path.h"

namespace glimra {
namespace {

// How far, in the unit box, the way back from a tip may part from the way out and still be
// taken for running straight back over it, whatever lies between: the rounding of
// coordinates carried through a drawing's transforms. What lies between the two ways is that
// thin, less than a micrometre on a sticker of 30 cm, and no knife can follow it.
constexpr double kRetraceParting = 1e-6;
// How far it may part when what lies between is a slit into the ink the rest of the subpath
// fills: coordinates written with rounded decimals miss the way out by a few millionths of
// the box, and a slit up to a hundredth of a millimetre wide on a sticker of 10 cm is still
// one no knife can follow. A part that encloses ink of its own (a star's narrow point, a
// thin spike, a hairline wedge) is no slit, however thin.
constexpr double kRoundedParting = 1e-4;
// How deep a curve is split before its crossings are told by its chord, when it passes
// nearer a point than that leaves room for.
constexpr int kCurveSplits = 48;

// How often a horizontal ray from `p` to the right is crossed upwards less downwards by the
// straight edge from a to b; a point on the edge's height counts as below it.
int edgeCrossings(Point p, Point a, Point b) {
  const bool aBelow = a.y <= p.y;
  if (aBelow == (b.y <= p.y)) return 0;
  const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
  if (!(x > p.x)) return 0;
  return aBelow ? 1 : -1;
}

// The same for the cubic from a to b through c1 and c2. A curve whose control points all lie
// on one side of the ray's height, or left of `p`, cannot cross it; one that lies wholly to
// the right crosses it as its chord does. Otherwise its halves are told apart.
int curveCrossings(Point p, Point a, Point c1, Point c2, Point b, int depth) {
  const std::array<Point, 4> control{a, c1, c2, b};
  const auto below = [&](Point q) { return q.y <= p.y; };
  if (std::all_of(control.begin(), control.end(), below) ||
      std::none_of(control.begin(), control.end(), below)) {
    return 0;
  }
  if (std::all_of(control.begin(), control.end(), [&](Point q) { return q.x <= p.x; })) return 0;
  if (depth == 0 ||
      std::all_of(control.begin(), control.end(), [&](Point q) { return q.x > p.x; })) {
    return below(a) == below(b) ? 0 : (below(a) ? 1 : -1);
  }
  const Point ab = (a + c1) * 0.5, bc = (c1 + c2) * 0.5, cd = (c2 + b) * 0.5;
  const Point abc = (ab + bc) * 0.5, bcd = (bc + cd) * 0.5;
  const Point middle = (abc + bcd) * 0.5;
  return curveCrossings(p, a, ab, abc, middle, depth - 1) +
         curveCrossings(p, middle, bcd, cd, b, depth - 1);
}

// The nodes of one closed subpath as a ring that nodes can be taken out of where they lie.
class NodeRing {
 public:
  explicit NodeRing(std::vector<CutNode> nodes) : nodes_(std::move(nodes)) {
    const std::size_t n = nodes_.size();
    next_.resize(n);
    previous_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      next_[i] = ringNext(i, n);
      previous_[i] = ringPrevious(i, n);
    }
    alive_.assign(n, true);
    count_ = n;
  }

  // Takes out every tip the ring runs out to along a straight line and straight back from,
  // and what the way back retraces of the way out, until none is left. Whether it took any.
  bool removeNeedles() {
    bool removed = false;
    std::vector<std::size_t> pending(nodes_.size());
    for (std::size_t i = 0; i < pending.size(); ++i) pending[i] = pending.size() - 1 - i;
    while (!pending.empty() && count_ >= 2) {
      const std::size_t tip = pending.back();
      pending.pop_back();
      if (!alive_[tip]) continue;
      const std::optional<double> parting = needleParting(tip);
      if (!parting) continue;
      removed = true;
      const std::size_t from = previous_[tip];
      const std::size_t to = next_[tip];
      if (from == to) {
        // Two nodes and two straight segments between them: the subpath fills nothing.
        count_ = 0;
        break;
      }
      // The stretch the way back retraces goes with the tip; the rest stays one straight
      // segment from `from` to `to`, whichever way was the longer.
      takeOut(tip);
      std::size_t joined = from;
      if (distance(nodes_[from].point, nodes_[to].point) <= parting) {
        // Back where it set out from: the two ends are one node, which arrives as the way out
        // did and leaves as the way back does, in the place of the one written first.
        joined = std::min(from, to);
        nodes_[joined].inHandle = nodes_[from].inHandle;
        nodes_[joined].outHandle = nodes_[to].outHandle;
        takeOut(joined == from ? to : from);
      }
      // Either end may now be a tip of its own: a needle run out and back twice, or one drawn
      // in several straight steps.
      for (const std::size_t again : {next_[joined], joined, previous_[joined]}) {
        if (alive_[again]) pending.push_back(again);
      }
    }
    return removed;
  }

  // The nodes left, in their order, starting from the first that is left.
  std::vector<CutNode> nodes() const {
    std::vector<CutNode> kept;
    if (count_ == 0) return kept;
    const auto first = std::find(alive_.begin(), alive_.end(), true);
    const std::size_t start = static_cast<std::size_t>(first - alive_.begin());
    std::size_t i = start;
    do {
      kept.push_back(nodes_[i]);
      i = next_[i];
    } while (i != start);
    return kept;
  }

 private:
  bool isStraight(std::size_t from, std::size_t to) const {
    return !nodes_[from].outHandle && !nodes_[to].inHandle;
  }

  // Whether the ring runs into node `tip` along a straight line and straight back out of it,
  // and if so how far apart the two ends may lie and still be one node: within the parting
  // of a retrace, or of a rounded one for a slit.
  std::optional<double> needleParting(std::size_t tip) const {
    const std::size_t from = previous_[tip];
    const std::size_t to = next_[tip];
    if (!isStraight(from, tip) || !isStraight(tip, to)) return std::nullopt;
    const Point in = nodes_[tip].point - nodes_[from].point;
    const Point out = nodes_[to].point - nodes_[tip].point;
    const double shorter = std::min(length(in), length(out));
    if (!(shorter > kRetraceParting) || !(dot(in, out) < 0)) return std::nullopt;
    // How far the nearer end lies off the line of the longer way.
    const double parting = std::abs(cross(in, out)) / std::max(length(in), length(out));
    if (parting <= kRetraceParting) return kRetraceParting;
    if (shorter > kRoundedParting && parting <= kRoundedParting && slitsOwnInk(tip))
      return kRoundedParting;
    return std::nullopt;
  }

  // Whether what lies between the way into `tip` and the way back lies in the ink the rest of
  // the ring fills (non-zero winding), the ring taken straight on from the way out's start to
  // the way back's end: a slit into that ink, which fills nothing of its own.
  bool slitsOwnInk(std::size_t tip) const {
    const std::size_t from = previous_[tip];
    const std::size_t to = next_[tip];
    const Point between = (nodes_[from].point + nodes_[tip].point + nodes_[to].point) / 3;
    int winding = edgeCrossings(between, nodes_[from].point, nodes_[to].point);
    for (std::size_t i = to; i != from; i = next_[i]) {
      const CutNode& start = nodes_[i];
      const CutNode& end = nodes_[next_[i]];
      winding += isStraight(i, next_[i])
                     ? edgeCrossings(between, start.point, end.point)
                     : curveCrossings(between, start.point, start.outHandle.value_or(start.point),
                                      end.inHandle.value_or(end.point), end.point, kCurveSplits);
    }
    return winding != 0;
  }

  void takeOut(std::size_t i) {
    alive_[i] = false;
    next_[previous_[i]] = next_[i];
    previous_[next_[i]] = previous_[i];
    --count_;
  }

  std::vector<CutNode> nodes_;
  std::vector<std::size_t> next_;
  std::vector<std::size_t> previous_;
  std::vector<bool> alive_;
  std::size_t count_ = 0;
};

}  // namespace

CutPath CutPath::withoutNeedles() const {
  CutPath result;
  result.subpaths.reserve(subpaths.size());
  for (const Subpath& subpath : subpaths) {
    if (!subpath.isClosed || subpath.nodes.size() < 2) {
      result.subpaths.push_back(subpath);
      continue;
    }
    NodeRing ring(subpath.nodes);
    if (!ring.removeNeedles()) {
      result.subpaths.push_back(subpath);
      continue;
    }
    std::vector<CutNode> kept = ring.nodes();
    // A subpath of one node left is never drawn, and one of none fills nothing either.
    if (kept.size() >= 2) result.subpaths.push_back(Subpath{std::move(kept), true});
  }
  return result;
}

}  // namespace glimra
