/*
 * Adjusts the proposed centre of a dragged placement so that its edges or middle line up with the
 * sheet or with other placements, and reports a guide for each match. Boxes come from the
 * sticker's cut outline when its bounds are known, and from the plain frame otherwise. The
 * horizontal and vertical axes are solved separately, so one can snap while the other keeps its
 * proposed value.
 */
#include "ui/canvas/canvas_snapping.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "geometry/placement_cut_resolver.h"
#include "model/sheet_units.h"
#include "platform/hashing.h"

namespace glimra {
namespace {

constexpr double kSnapThreshold = 6.0;

// The offset is signed and leads from a snapped edge back to the centre. It need not be half the
// width, as a cut outline can lie off-centre in its frame.
struct Edge {
  double coordinate;
  double offsetFromCentre;
};

// The result coordinate of one axis: every edge that finds a candidate adds a guide; the
// last one decides.
double snapAxis(const std::array<Edge, 3>& edges, const std::vector<double>& candidates,
                double proposed, SnapGuide::Axis axis, std::vector<SnapGuide>& guides) {
  double result = proposed;
  for (const Edge& edge : edges) {
    // Takes the first candidate within the threshold, not the nearest, so the order of the
    // candidates matters: the sheet's lines come before those of other placements.
    const auto winner = std::find_if(candidates.begin(), candidates.end(), [&](double c) {
      return std::abs(edge.coordinate - c) < kSnapThreshold;
    });
    if (winner == candidates.end()) continue;
    guides.push_back(SnapGuide{Uuid::random(), axis, *winner});
    // With the centre at 100 and a left edge at 80, the offset is -20. A candidate at 84 then puts
    // the centre at 104.
    result = *winner - edge.offsetFromCentre;
  }
  return result;
}

}  // namespace

std::size_t CutNodeBounds::KeyHash::operator()(const Key& key) const noexcept {
  return hashValues(key.stickerID, key.sizeMM.width, key.sizeMM.height);
}

std::optional<Rect> CutNodeBounds::operator()(const Uuid& stickerID, Size sizeMM) const {
  const Key key{stickerID, sizeMM};
  // A stored empty answer counts as found, so a sticker known to have no box is not looked up
  // again.
  if (const auto found = answers_.find(key); found != answers_.end()) return found->second;
  const Sticker* sticker = lookup_ ? lookup_(stickerID) : nullptr;
  if (!sticker) return answers_.emplace(key, std::nullopt).first->second;
  // Only what the store holds: a detailed drawing's outline is never resolved here. The frame
  // stands in until the cut the canvas asked for has landed.
  const PlacementCutResolver::StoredNodeBounds stored =
      PlacementCutResolver::storedLayerOutlineNodeBounds(*sticker, sizeMM);
  // Not stored, because the bounds may become known later and an empty entry would hide them from
  // then on.
  if (!stored.known) return std::nullopt;
  return answers_.emplace(key, stored.box).first->second;
}

Rect placementBoundingRect(const Uuid& stickerID, const CutNodeBounds* bounds, Point centre,
                           Size size) {
  const Rect frame{centre.x - size.width * 0.5, centre.y - size.height * 0.5, size.width,
                   size.height};
  if (!bounds) return frame;
  // The bounds are asked for by size in millimetres, so the frame's sheet points are converted
  // first.
  const auto box =
      (*bounds)(stickerID, Size{size.width * kMMPerSheetPoint, size.height * kMMPerSheetPoint});
  if (!box) return frame;
  // The box is in shares of the frame, with 0.5 at its centre. For a frame 50 wide centred at 100,
  // a box with x 0.1 and width 0.8 starts at 80 and is 40 wide.
  return {centre.x + size.width * (box->x - 0.5), centre.y + size.height * (box->y - 0.5),
          size.width * box->width, size.height * box->height};
}

SnapResult computeSnap(const Uuid& draggedID, const std::vector<Placement>& placements,
                       const CutNodeBounds* bounds, Point proposedCentre, Size size,
                       Size sheetSize) {
  const auto dragged = std::find_if(placements.begin(), placements.end(),
                                    [&](const Placement& p) { return p.id == draggedID; });
  // A placement not in the list snaps with its plain frame: a fresh ID names no sticker.
  const Uuid stickerID = dragged != placements.end() ? dragged->stickerID : Uuid::random();
  const Rect r = placementBoundingRect(stickerID, bounds, proposedCentre, size);

  const double midX = r.x + r.width * 0.5;
  const double midY = r.y + r.height * 0.5;
  // The middle comes last so that it decides the position when an edge snaps as well.
  const std::array<Edge, 3> xEdges{Edge{r.x, r.x - proposedCentre.x},
                                   Edge{r.x + r.width, r.x + r.width - proposedCentre.x},
                                   Edge{midX, midX - proposedCentre.x}};
  const std::array<Edge, 3> yEdges{Edge{r.y, r.y - proposedCentre.y},
                                   Edge{r.y + r.height, r.y + r.height - proposedCentre.y},
                                   Edge{midY, midY - proposedCentre.y}};

  std::vector<double> xCandidates{0, sheetSize.width, sheetSize.width * 0.5};
  std::vector<double> yCandidates{0, sheetSize.height, sheetSize.height * 0.5};
  xCandidates.reserve(3 + 3 * placements.size());
  yCandidates.reserve(3 + 3 * placements.size());
  for (const Placement& other : placements) {
    // Without this the placement would snap to the position it is being dragged away from.
    if (other.id == draggedID) continue;
    const Rect o = placementBoundingRect(other.stickerID, bounds, other.position, other.size);
    xCandidates.insert(xCandidates.end(), {o.x, o.x + o.width * 0.5, o.x + o.width});
    yCandidates.insert(yCandidates.end(), {o.y, o.y + o.height * 0.5, o.y + o.height});
  }

  SnapResult result;
  // A match in x is shown by a vertical guide, and one in y by a horizontal guide.
  result.centre.x =
      snapAxis(xEdges, xCandidates, proposedCentre.x, SnapGuide::Axis::vertical, result.guides);
  result.centre.y =
      snapAxis(yEdges, yCandidates, proposedCentre.y, SnapGuide::Axis::horizontal, result.guides);
  return result;
}

}  // namespace glimra
