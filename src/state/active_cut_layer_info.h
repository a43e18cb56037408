#pragma once

#include <cstddef>
#include <string>

#include "model/sticker_cut_layer.h"
#include "platform/uuid.h"

namespace glimra {

// What the inspector and the path editor show of the layer a sticker's views are on.
struct ActiveCutLayerInfo {
  Uuid id;
  std::string name;
  bool visible = true;
  bool perfCut = false;
  double cutMarginMM = 0;
  bool appliesCutMargin = false;
  double cornerRadiusMM = 0;
  StickerCutLayer::Kind kind = StickerCutLayer::Kind::rectangle;
  bool canDelete = true;  // a sticker may lose its last layer too
  bool mergeSingleOutline = false;
  std::size_t subpathCount = 0;
  // The merged outline's subpaths while the layer is cut as one and has it.
  std::size_t effectiveSubpathCount = 0;

  friend bool operator==(const ActiveCutLayerInfo&, const ActiveCutLayerInfo&) = default;
};

}  // namespace glimra
