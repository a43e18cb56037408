#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "geometry/long_text_hash.h"
#include "platform/hashing.h"

namespace glimra::PlacementCutResolver {

// What the resolved cuts of a placement depend on. Neither the position nor the rotation
// nor the image is part of it: moving or turning a placement reuses its cuts.
struct CacheKey {
  std::string placementID;  // upper-case UUID text
  double placementWidth = 0;
  double placementHeight = 0;
  std::string resolvedLayerSignature;  // the effective layers' signatures joined with ";"
  std::string outermostPerfID;         // the preferred peel-tab layer, or "raw"
  bool tabEnabled = false;
  double tabRadiusMM = 0;
  double tabLateralOffsetMM = 0;
  std::string singleOutlineSignature;  // the same text as resolvedLayerSignature

  friend bool operator==(const CacheKey&, const CacheKey&) = default;
};

// What one layer's resolved outline depends on, whichever placement asks: placements of one
// size share it. The margin and radius are also held exactly, as the signature rounds them.
struct LayerOutlineKey {
  std::string layerSignature;
  double cutMarginMM = 0;
  double cornerRadiusMM = 0;
  double widthMM = 0;
  double heightMM = 0;

  friend bool operator==(const LayerOutlineKey&, const LayerOutlineKey&) = default;
};

// What a peel tab depends on: the outline that carries it and the tab's settings.
struct PeelTabKey {
  LayerOutlineKey outline;
  double radiusMM = 0;
  double lateralOffsetMM = 0;

  friend bool operator==(const PeelTabKey&, const PeelTabKey&) = default;
};

}  // namespace glimra::PlacementCutResolver

template <>
struct std::hash<glimra::PlacementCutResolver::CacheKey> {
  std::size_t operator()(const glimra::PlacementCutResolver::CacheKey& key) const noexcept {
    // The two signatures are nearly always the same text: comparing them is quicker than
    // hashing the second, and equal texts hash alike.
    const std::size_t signature = glimra::longTextHash(key.resolvedLayerSignature);
    const std::size_t singleOutline = key.singleOutlineSignature == key.resolvedLayerSignature
                                          ? signature
                                          : glimra::longTextHash(key.singleOutlineSignature);
    return glimra::hashValues(key.placementID, key.placementWidth, key.placementHeight, signature,
                              key.outermostPerfID, key.tabEnabled, key.tabRadiusMM,
                              key.tabLateralOffsetMM, singleOutline);
  }
};

template <>
struct std::hash<glimra::PlacementCutResolver::LayerOutlineKey> {
  std::size_t operator()(const glimra::PlacementCutResolver::LayerOutlineKey& key) const noexcept {
    return glimra::hashValues(glimra::longTextHash(key.layerSignature), key.cutMarginMM,
                              key.cornerRadiusMM, key.widthMM, key.heightMM);
  }
};

template <>
struct std::hash<glimra::PlacementCutResolver::PeelTabKey> {
  std::size_t operator()(const glimra::PlacementCutResolver::PeelTabKey& key) const noexcept {
    return glimra::hashValues(key.outline, key.radiusMM, key.lateralOffsetMM);
  }
};
