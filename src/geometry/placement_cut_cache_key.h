#pragma once

#include <cstddef>
#include <functional>
#include <string>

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

}  // namespace glimra::PlacementCutResolver

template <>
struct std::hash<glimra::PlacementCutResolver::CacheKey> {
  std::size_t operator()(const glimra::PlacementCutResolver::CacheKey& key) const noexcept {
    return glimra::hashValues(key.placementID, key.placementWidth, key.placementHeight,
                              key.resolvedLayerSignature, key.outermostPerfID, key.tabEnabled,
                              key.tabRadiusMM, key.tabLateralOffsetMM, key.singleOutlineSignature);
  }
};
