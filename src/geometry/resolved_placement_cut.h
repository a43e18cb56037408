#pragma once

#include <optional>
#include <string>

#include "model/cut_path.h"
#include "platform/uuid.h"

namespace glimra {

// One cut the cutter makes for a placement. The path stays in the sticker's unit box; the
// placement's position, size and rotation map it onto the sheet.
struct ResolvedPlacementCut {
  bool perfCut = false;  // perforation instead of kiss cut
  CutPath path;
  std::optional<Uuid> sourceLayerID;  // absent for the peel tab's chord
  std::string name;                   // the layer's name, or "Peel Tab Chord"

  friend bool operator==(const ResolvedPlacementCut&, const ResolvedPlacementCut&) = default;
};

}  // namespace glimra
