#pragma once

#include <vector>

#include "model/geometry_types.h"

namespace glimra {

// Where a peel tab stands on the outline: the middle of its base, the unit direction of its
// chord (start to end) and the unit normal pointing out of the sticker.
struct TabBase {
  Point middle;
  Point along;
  Point outward;
  double chord = 0;

  // The point `p` along the chord and `q` out along the normal.
  Point at(double p, double q) const { return middle + along * p + outward * q; }
};

// The measures of a tab's outline in millimetres: a neck rising from the base to a round
// head, lifted off the outline where it curves.
struct PeelTabShape {
  double lift = 0;        // z: how far the neck starts out from the chord
  double height = 0;      // H
  double halfBase = 0;    // hb
  double neck = 0;        // s1: half width of the neck
  double head = 0;        // e: radius of the round head
  double neckHeight = 0;  // a
  double headCentre = 0;  // hc
  double shoulder = 0;    // k: height of the shoulder control points
  double foot = 0;        // f: height of the foot control points

  // For a chord of length `chord`, radius `radius`, bulge `bulge` (0 for a straight
  // outline under the tab) and the base lift chosen by the position search.
  static PeelTabShape make(double chord, double radius, double bulge, double baseLift);

  // The 50 points of the tab from just after the chord's start to its end: left shoulder,
  // left stem, half-circle head, right stem, right shoulder.
  std::vector<Point> profile(const TabBase& base) const;
};

}  // namespace glimra
