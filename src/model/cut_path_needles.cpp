#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "model/cut_path.h"

namespace glimra {
namespace {

// How far, in the unit box, the way back from a tip may part from the way out and still be
// taken for running straight back over it: the rounding of coordinates written as decimals
// and carried through a drawing's transforms. What lies between the two ways is that thin,
// less than a micrometre on a sticker of 30 cm, and no knife can follow it.
constexpr double kRetraceParting = 1e-6;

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
      if (!alive_[tip] || !isNeedleTip(tip)) continue;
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
      if (distance(nodes_[from].point, nodes_[to].point) <= kRetraceParting) {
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

  // Whether the ring runs into node `tip` along a straight line and straight back out of it.
  bool isNeedleTip(std::size_t tip) const {
    const std::size_t from = previous_[tip];
    const std::size_t to = next_[tip];
    if (!isStraight(from, tip) || !isStraight(tip, to)) return false;
    const Point in = nodes_[tip].point - nodes_[from].point;
    const Point out = nodes_[to].point - nodes_[tip].point;
    const double longer = std::max(length(in), length(out));
    if (!(std::min(length(in), length(out)) > kRetraceParting) || !(dot(in, out) < 0)) {
      return false;
    }
    // How far the nearer end lies off the line of the longer way.
    return std::abs(cross(in, out)) / longer <= kRetraceParting;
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
