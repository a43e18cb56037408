#include "geometry/sheet_packer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <numeric>

namespace glimra {
namespace {

// A free or placed rectangle by its edges, so that a remainder cut from a free rectangle
// shares that rectangle's edges exactly and containment tests stay exact.
struct Box {
  double minX = 0;
  double minY = 0;
  double maxX = 0;
  double maxY = 0;
};

// Rectangles that only touch along an edge do not intersect: they leave each other whole.
bool intersects(const Box& a, const Box& b) {
  return a.minX < b.maxX && a.maxX > b.minX && a.minY < b.maxY && a.maxY > b.minY;
}

bool contains(const Box& outer, const Box& inner) {
  return outer.minX <= inner.minX && outer.minY <= inner.minY && outer.maxX >= inner.maxX &&
         outer.maxY >= inner.maxY;
}

// Every free rectangle the placed one cuts into is replaced by what is left of it on the
// right, left, lower and upper side; the untouched ones keep their order and come first.
// Returns the index of the first remainder.
std::size_t splitFreeRects(const Box& placed, std::vector<Box>& free) {
  std::vector<Box> kept;
  std::vector<Box> remainders;
  kept.reserve(free.size());
  for (const Box& f : free) {
    if (!intersects(placed, f)) {
      kept.push_back(f);
      continue;
    }
    if (placed.maxX < f.maxX) remainders.push_back({placed.maxX, f.minY, f.maxX, f.maxY});
    if (placed.minX > f.minX) remainders.push_back({f.minX, f.minY, placed.minX, f.maxY});
    if (placed.maxY < f.maxY) remainders.push_back({f.minX, placed.maxY, f.maxX, f.maxY});
    if (placed.minY > f.minY) remainders.push_back({f.minX, f.minY, f.maxX, placed.minY});
  }
  const std::size_t firstRemainder = kept.size();
  kept.insert(kept.end(), remainders.begin(), remainders.end());
  free = std::move(kept);
  return firstRemainder;
}

// Drops every free rectangle that another entry contains (an equal one counts, so two equal
// entries drop each other). Only the entries from `firstNew` on are tested: the untouched
// ones were pruned against each other before, and none of them can lie inside a remainder,
// which lies inside a rectangle they were already tested against.
void pruneFreeRects(std::vector<Box>& free, std::size_t firstNew) {
  std::vector<char> dropped(free.size(), 0);
  bool any = false;
  for (std::size_t i = firstNew; i < free.size(); ++i) {
    for (std::size_t j = 0; j < free.size(); ++j) {
      if (j != i && contains(free[j], free[i])) {
        dropped[i] = 1;
        any = true;
        break;
      }
    }
  }
  if (!any) return;
  std::size_t out = 0;
  for (std::size_t i = 0; i < free.size(); ++i) {
    if (!dropped[i]) free[out++] = free[i];
  }
  free.resize(out);
}

struct Choice {
  std::size_t rect = 0;
  bool turned = false;
};

// Best short side fit: the free rectangle that leaves the least on its tighter side; the
// earlier rectangle wins a tie, and within one rectangle the unturned placement.
std::optional<Choice> bestFit(const std::vector<Box>& free, double needWidth, double needHeight,
                              bool mayTurn) {
  double bestScore = std::numeric_limits<double>::infinity();
  std::optional<Choice> best;
  for (std::size_t i = 0; i < free.size(); ++i) {
    const double width = free[i].maxX - free[i].minX;
    const double height = free[i].maxY - free[i].minY;
    if (width >= needWidth && height >= needHeight) {
      const double score = std::min(width - needWidth, height - needHeight);
      if (score < bestScore) {
        bestScore = score;
        best = Choice{i, false};
      }
    }
    if (mayTurn && width >= needHeight && height >= needWidth) {
      const double score = std::min(width - needHeight, height - needWidth);
      if (score < bestScore) {
        bestScore = score;
        best = Choice{i, true};
      }
    }
  }
  return best;
}

// The angle in degrees plus a quarter turn when turned, brought into [0, 360).
double packedRotation(double rotation, bool turned) {
  if (!std::isfinite(rotation)) rotation = 0;
  double degrees = rotation * 180 / std::numbers::pi + (turned ? 90 : 0);
  degrees = std::fmod(degrees, 360);
  if (degrees < 0) degrees += 360;
  if (degrees == 360) degrees = 0;
  return degrees * std::numbers::pi / 180;
}

}  // namespace

std::vector<PackOutput> packStickers(const std::vector<PackInput>& inputs, bool allowRotation,
                                     bool keepOrder, double sheetWidth, double sheetHeight,
                                     double gap, double margin) {
  const double freeWidth = sheetWidth - 2 * margin;
  const double freeHeight = sheetHeight - 2 * margin;
  if (!(freeWidth > 0) || !(freeHeight > 0) || !std::isfinite(freeWidth) ||
      !std::isfinite(freeHeight)) {
    return {};
  }
  // A negative gap would let neighbours overlap.
  const double spacing = std::isfinite(gap) ? std::max(gap, 0.0) : 0;

  // An item without a finite, positive area fits nowhere sensible: copies of nothing would
  // stack on one spot without end.
  std::vector<std::size_t> order;
  order.reserve(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const Size footprint = inputs[i].footprintSize;
    const double needWidth = footprint.width + spacing;
    const double needHeight = footprint.height + spacing;
    if (std::isfinite(needWidth) && std::isfinite(needHeight) && footprint.width >= 0 &&
        footprint.height >= 0 && needWidth > 0 && needHeight > 0) {
      order.push_back(i);
    }
  }
  // The copies of an input stay together, so sorting the inputs sorts the items.
  if (!keepOrder) {
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      const Size fa = inputs[a].footprintSize;
      const Size fb = inputs[b].footprintSize;
      return fa.width * fa.height > fb.width * fb.height;
    });
  }

  std::vector<Box> free{{0, 0, freeWidth, freeHeight}};
  std::vector<PackOutput> outputs;
  for (const std::size_t index : order) {
    const PackInput& input = inputs[index];
    const double needWidth = input.footprintSize.width + spacing;
    const double needHeight = input.footprintSize.height + spacing;
    const bool fitsUnturned = needWidth <= freeWidth && needHeight <= freeHeight;
    const bool fitsTurned = allowRotation && needHeight <= freeWidth && needWidth <= freeHeight;
    if (!fitsUnturned && !fitsTurned) continue;
    const bool mayTurn = allowRotation && needWidth != needHeight;

    const std::int64_t copies = std::max<std::int64_t>(1, input.quantity);
    for (std::int64_t copy = 0; copy < copies; ++copy) {
      // The free area only shrinks, so a copy that finds no place leaves none for the rest.
      const std::optional<Choice> choice = bestFit(free, needWidth, needHeight, mayTurn);
      if (!choice) break;
      const Box chosen = free[choice->rect];
      const double placedWidth = choice->turned ? needHeight : needWidth;
      const double placedHeight = choice->turned ? needWidth : needHeight;
      const Box placed{chosen.minX, chosen.minY, chosen.minX + placedWidth,
                       chosen.minY + placedHeight};
      pruneFreeRects(free, splitFreeRects(placed, free));

      const Size footprint = input.footprintSize;
      outputs.push_back({
          .placementID = input.placementID,
          .stickerID = input.stickerID,
          .origin = {chosen.minX + margin, chosen.minY + margin},
          .size = choice->turned ? Size{footprint.height, footprint.width} : footprint,
          .placementSize = input.placementSize,
          .cutBounds = input.cutBounds,
          .rotation = packedRotation(input.rotation, choice->turned),
      });
    }
  }
  return outputs;
}

Rect rotatedBoundsRect(Rect rect, Size size, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const std::array<Point, 4> corners{{{rect.minX(), rect.minY()},
                                      {rect.maxX(), rect.minY()},
                                      {rect.maxX(), rect.maxY()},
                                      {rect.minX(), rect.maxY()}}};
  std::vector<Point> turned;
  turned.reserve(corners.size());
  for (const Point corner : corners) {
    const Point p{corner.x - size.width / 2, corner.y - size.height / 2};
    turned.push_back({p.x * c - p.y * s, p.x * s + p.y * c});
  }
  return Rect::enclosing(turned);
}

Size rotatedBounds(Rect rect, Size size, double angle) {
  const Rect box = rotatedBoundsRect(rect, size, angle);
  return {box.width, box.height};
}

std::vector<Placement> placementsFromPackOutputs(const std::vector<PackOutput>& outputs) {
  std::vector<Placement> placements;
  placements.reserve(outputs.size());
  for (const PackOutput& output : outputs) {
    const Rect r = rotatedBoundsRect(output.cutBounds, output.placementSize, output.rotation);
    Placement placement;
    placement.id = output.placementID.value_or(Uuid::random());
    placement.stickerID = output.stickerID;
    placement.position = output.origin - Point{r.minX(), r.minY()};
    placement.size = output.placementSize;
    placement.rotation = output.rotation;
    placements.push_back(std::move(placement));
  }
  return placements;
}

}  // namespace glimra
