#pragma once

#include <optional>

#include "model/cut_path.h"
#include "model/geometry_types.h"
#include "model/sticker.h"
#include "model/sticker_cut_layer.h"

namespace glimra {

class AppState;

// The edited layer's outline as it will be cut, kept with what it was worked out from: the
// rounding and margin of a traced outline take a while, and a frame of the path editor asks
// for it twice (for the area to repaint and for the drawing), a hover or a change of the
// selected nodes without any change of it.
class CutPathGhostCache {
 public:
  // The state's ghost of the sticker's shown layer at `sizeMM`.
  std::optional<CutPath> ghost(const AppState& state, const Sticker& sticker, Size sizeMM);

 private:
  struct Key {
    StickerCutLayer layer;
    Size sizeMM;

    friend bool operator==(const Key&, const Key&) = default;
  };

  std::optional<Key> key_;
  std::optional<CutPath> ghost_;
};

}  // namespace glimra
