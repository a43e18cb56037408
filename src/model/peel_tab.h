#pragma once

#include <cstddef>
#include <optional>

#include "model/cut_path.h"
#include "model/geometry_types.h"
#include "model/resolved_peel_tab.h"
#include "platform/json.h"

namespace glimra {

// A placement's request for a peel tab: a small tongue grown out of the perforated
// outline so the sticker can be lifted off its backing.
struct PeelTab {
  static constexpr double kMinRadiusMM = 2;
  static constexpr double kMaxRadiusMM = 10;
  static constexpr double kMaxLateralOffsetMM = 250;

  bool enabled = true;
  double radiusMM = 6;         // tab size, 2...10
  double lateralOffsetMM = 0;  // shift along the outline in node order, -250...250

  // The tab's geometry on the largest closed subpath of `outline` (unit box) for a sticker
  // placed at `sizeMM`: the search picks the position, `lateralOffsetMM` moves it along the
  // outline in node order. Nothing when the outline is too small or offers no place where
  // the tab stays clear of the sticker. Does not read `enabled`.
  static std::optional<ResolvedPeelTab> resolve(const CutPath& outline, Size sizeMM,
                                                double radiusMM, double lateralOffsetMM);

  static PeelTab fromJson(const json::Value& value);
  json::Ordered toJson() const;

  friend bool operator==(const PeelTab&, const PeelTab&) = default;
};

}  // namespace glimra

template <>
struct std::hash<glimra::PeelTab> {
  std::size_t operator()(const glimra::PeelTab& tab) const noexcept;
};
