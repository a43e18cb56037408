#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "geometry/placement_cut_cache_key.h"
#include "model/geometry_types.h"
#include "model/placement.h"
#include "model/sticker.h"

namespace glimra {

// The boxes of the cut outlines a packing measures its stickers by. The cut of a detailed
// drawing takes seconds to resolve, so a packing plans on the window's thread with the boxes
// known so far, notes those it lacked, has them measured on the cut pool and plans again; only
// a plan that lacked none lands.
class PackCutBoxes {
 public:
  // `measuresAtOnce`: a box not known is measured where it is asked for, for callers with no
  // pool to measure on.
  explicit PackCutBoxes(bool measuresAtOnce) : measuresAtOnce_(measuresAtOnce) {}

  // The union of the boxes of the placement's cut outlines (its peel tab's cuts too, which stick
  // out of the outline) in its box centred on the origin; nothing when no outline has an
  // extent, or while it is not known.
  std::optional<Rect> outlineUnion(const Sticker& sticker, const Placement& placement);
  // Every box asked for since the last measureWanted() was known.
  bool lacksNone() const { return wanted_.empty(); }
  // Measures the boxes asked for and not known, on the calling thread.
  void measureWanted();

 private:
  using Key = PlacementCutResolver::CacheKey;
  struct Wanted {
    Key key;
    Sticker sticker;
    Placement placement;
  };

  static std::optional<Rect> measured(const Sticker& sticker, const Placement& placement);

  bool measuresAtOnce_;
  std::unordered_map<Key, std::optional<Rect>> known_;
  std::vector<Wanted> wanted_;
};

}  // namespace glimra
