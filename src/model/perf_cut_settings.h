#pragma once

#include <cstddef>

#include "platform/json.h"

namespace glimra {

// The sheet's perforation cut: whether it is on, its knife pressure and its dash pattern.
struct PerfCutSettings {
  bool enabled = false;
  double knifePressure = 0;
  double dashSpacingMM = 0;  // uncut gap between two dashes
  double dashLengthMM = 0;   // one cut dash

  // Off, with the user's default pressure and pattern.
  static PerfCutSettings makeDefault();

  static PerfCutSettings fromJson(const json::Value& value);
  json::Ordered toJson() const;

  friend bool operator==(const PerfCutSettings&, const PerfCutSettings&) = default;
};

}  // namespace glimra

template <>
struct std::hash<glimra::PerfCutSettings> {
  std::size_t operator()(const glimra::PerfCutSettings& s) const noexcept;
};
