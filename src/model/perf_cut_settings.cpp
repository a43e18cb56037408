/*
 * Builds perforation cut settings from defaults or JSON, writes them back under the same four
 * keys, and hashes them for use as a key.
 */
#include "model/perf_cut_settings.h"

#include "model/sheet_settings.h"
#include "platform/hashing.h"

namespace glimra {

PerfCutSettings PerfCutSettings::makeDefault() {
  // The order follows the struct's fields, spacing before length; both are doubles, so a swap
  // would still compile.
  return {false, SheetSettings::defaultPerfCutPressure(),
          SheetSettings::defaultPerfCutDashSpacingMM(),
          SheetSettings::defaultPerfCutDashLengthMM()};
}

PerfCutSettings PerfCutSettings::fromJson(const json::Value& value) {
  const json::ObjectReader object(value);
  PerfCutSettings settings;
  settings.enabled = object.optionalOr<bool>("enabled", false);
  settings.dashSpacingMM =
      object.optionalOr<double>("dashSpacingMM", SheetSettings::defaultPerfCutDashSpacingMM());
  settings.dashLengthMM =
      object.optionalOr<double>("dashLengthMM", SheetSettings::defaultPerfCutDashLengthMM());
  // A stored pressure wins over a depth when both are present.
  if (auto pressure = object.optional<double>("knifePressure")) {
    settings.knifePressure = *pressure;
  } else if (auto depth = object.optional<double>("perforationDepth")) {
    // Older documents stored a depth from 0 to 1 instead of a pressure.
    settings.knifePressure = *depth * 58 + 42;
  } else {
    settings.knifePressure = SheetSettings::defaultPerfCutPressure();
  }
  return settings;
}

json::Ordered PerfCutSettings::toJson() const {
  return {{"enabled", enabled},
          {"knifePressure", knifePressure},
          {"dashSpacingMM", dashSpacingMM},
          {"dashLengthMM", dashLengthMM}};
}

}  // namespace glimra

std::size_t std::hash<glimra::PerfCutSettings>::operator()(
    const glimra::PerfCutSettings& s) const noexcept {
  // Takes in the same four fields that equality compares.
  return glimra::hashValues(s.enabled, s.knifePressure, s.dashSpacingMM, s.dashLengthMM);
}
