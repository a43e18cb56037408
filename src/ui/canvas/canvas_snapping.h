#pragma once

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "model/geometry_types.h"
#include "model/placement.h"
#include "model/sticker.h"
#include "ui/canvas/snap_guide.h"

namespace glimra {

// The box of a sticker's resolved cut nodes (anchors and handles of its visible layers,
// with corner radius and margin applied) in its unit box, at a placed size in millimetres;
// nothing when the sticker is unknown or has no nodes, or while its outlines at that size are
// not yet resolved (they are taken from the store, never resolved here). Answers are
// remembered per sticker and size, so one lives for one drag, while the stickers do not change.
class CutNodeBounds {
 public:
  using StickerLookup = std::function<const Sticker*(const Uuid&)>;

  explicit CutNodeBounds(StickerLookup lookup) : lookup_(std::move(lookup)) {}

  std::optional<Rect> operator()(const Uuid& stickerID, Size sizeMM) const;

 private:
  struct Key {
    Uuid stickerID;
    Size sizeMM;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };

  StickerLookup lookup_;
  mutable std::unordered_map<Key, std::optional<Rect>, KeyHash> answers_;
};

// The rectangle a placement snaps with, in sheet points, ignoring its rotation: the cut
// outline's node box placed through the placement's frame, or the frame itself when there
// are no bounds (or none are given).
Rect placementBoundingRect(const Uuid& stickerID, const CutNodeBounds* bounds, Point centre,
                           Size size);

struct SnapResult {
  std::vector<SnapGuide> guides;  // the vertical ones first
  Point centre;                   // the corrected centre

  friend bool operator==(const SnapResult&, const SnapResult&) = default;
};

// Snaps a dragged placement's edges and centre lines to the sheet's edges and centre lines
// and to those of every other placement (hidden ones included), within 6 sheet points
// whatever the zoom. Each edge is tested against the unsnapped rectangle, so several may
// win; the last winner per axis (in the order min, max, mid) sets that axis's centre.
SnapResult computeSnap(const Uuid& draggedID, const std::vector<Placement>& placements,
                       const CutNodeBounds* bounds, Point proposedCentre, Size size,
                       Size sheetSize);

}  // namespace glimra
