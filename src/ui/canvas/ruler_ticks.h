#pragma once

#include <QString>
#include <vector>

namespace glimra {

// One tick of an inch ruler: whole inches carry a number, halves and quarters are shorter.
struct RulerTick {
  enum class Kind { inch, half, quarter };

  Kind kind = Kind::inch;
  double at = 0;  // canvas points from the sheet's edge
  int inch = 0;   // the whole inch the tick belongs to

  friend bool operator==(const RulerTick&, const RulerTick&) = default;
};

// The ticks of a ruler along a sheet side `lengthInches` long, drawn `extent` canvas points
// long at `zoom` (one inch is 96 x zoom points). Per whole inch: its tick (skipped with its
// halves and quarters when it falls off the ruler), then the half and the two quarters that
// lie strictly inside. Along the vertical ruler an inch tick just past the end (within half
// a point) is drawn on the end, so a whole-inch sheet's last tick is not lost to rounding.
std::vector<RulerTick> rulerTicks(double lengthInches, double zoom, double extent, bool vertical);

// "0" at the sheet's corner, then the inch count with an inch mark: 1", 2", ...
QString rulerLabel(int inch);

}  // namespace glimra
