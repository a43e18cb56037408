#pragma once

#include <cstdint>

namespace glimra {

// The sheet settings a print job carries to the printer: media height (which picks the
// printer's media size), knife pressures, perforation pattern, print-only flag and copies.
struct PrintJobSettings {
  double sheetHeightMM = 0;
  std::int64_t knifePressure = 0;      // kiss cuts
  std::int64_t perfKnifePressure = 0;  // perforation cuts
  double perfDashMM = 0;               // one cut dash
  double perfGapMM = 0;                // uncut gap between two dashes
  bool printOnly = false;
  std::int64_t sheetCopies = 1;  // 1...99

  friend bool operator==(const PrintJobSettings&, const PrintJobSettings&) = default;
};

}  // namespace glimra
