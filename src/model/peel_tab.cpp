/*
 * Converts a tab request to and from JSON and hashes it.
 */
#include "model/peel_tab.h"

#include <algorithm>

#include "platform/hashing.h"

namespace glimra {

PeelTab PeelTab::fromJson(const json::Value& value) {
  const json::ObjectReader object(value);
  PeelTab tab;
  tab.enabled = object.optionalOr<bool>("enabled", true);
  // Sizes out of range are moved to the nearest limit, not refused: a radius of 25 becomes 10. The
  // fallbacks repeat the member defaults in the header and must change with them.
  tab.radiusMM = std::clamp(object.optionalOr<double>("radiusMM", 6), kMinRadiusMM, kMaxRadiusMM);
  tab.lateralOffsetMM = std::clamp(object.optionalOr<double>("lateralOffsetMM", 0),
                                   -kMaxLateralOffsetMM, kMaxLateralOffsetMM);
  return tab;
}

json::Ordered PeelTab::toJson() const {
  return {{"enabled", enabled}, {"radiusMM", radiusMM}, {"lateralOffsetMM", lateralOffsetMM}};
}

}  // namespace glimra

std::size_t std::hash<glimra::PeelTab>::operator()(const glimra::PeelTab& tab) const noexcept {
  // Covers the same fields as the defaulted operator==; a new member belongs here too.
  return glimra::hashValues(tab.enabled, tab.radiusMM, tab.lateralOffsetMM);
}
