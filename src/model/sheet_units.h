#pragma once

namespace glimra {

// The two lengths of the application: placements, the sheet and the canvas measure in sheet
// points, 96 to the inch; cut geometry and the user's settings measure in millimetres. Every
// conversion between them goes through these, so no two places can disagree by a rounding.
inline constexpr double kMMPerInch = 25.4;
inline constexpr double kSheetPointsPerInch = 96;
inline constexpr double kMMPerSheetPoint = kMMPerInch / kSheetPointsPerInch;
// The same factor turned round, written as its own quotient so that it is exact to the last
// digit rather than one division away from it.
inline constexpr double kSheetPointsPerMM = kSheetPointsPerInch / kMMPerInch;

}  // namespace glimra
