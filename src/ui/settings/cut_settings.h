#pragma once

#include <string_view>

namespace glimra {

class UserDefaults;

// The cutting defaults the Cut tab edits.
inline constexpr std::string_view kDefaultKissCutPressureKey = "defaultKissCutPressure";
inline constexpr std::string_view kDefaultPerfCutPressureKey = "defaultPerfCutPressure";
inline constexpr std::string_view kDefaultPerfCutDashLengthKey = "defaultPerfCutDashLengthMM";
inline constexpr std::string_view kDefaultPerfCutDashSpacingKey = "defaultPerfCutDashSpacingMM";
inline constexpr std::string_view kDefaultCutMarginKey = "defaultCutMarginMM";
inline constexpr std::string_view kDefaultPerfCutKey = "defaultPerfCut";
inline constexpr std::string_view kDefaultPeelTabEnabledKey = "defaultPeelTabEnabled";
inline constexpr std::string_view kDefaultSingleOutlineKey = "defaultSingleOutline";

inline constexpr double kDefaultKissCutPressure = 42;
inline constexpr double kDefaultPerfCutPressure = 53;
inline constexpr double kDefaultPerfCutDashLength = 8;
inline constexpr double kDefaultPerfCutDashSpacing = 0.05;
inline constexpr double kDefaultCutMargin = 1.5;

// Writes the tab's own defaults back without any warning; nothing else is touched.
void resetCutDefaults(UserDefaults& defaults);

}  // namespace glimra
