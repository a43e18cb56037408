/*
 * Works out a tab's measures from its chord and radius, then draws its outline as points. make
 * derives the measures, and profile lays them out in chord coordinates and maps them through the
 * TabBase into the outline's frame.
 */
#include "model/peel_tab_shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace glimra {
namespace {

Point cubic(Point p0, Point p1, Point p2, Point p3, double t) {
  const double mt = 1 - t;
  return p0 * (mt * mt * mt) + p1 * (3 * mt * mt * t) + p2 * (3 * mt * t * t) + p3 * (t * t * t);
}

}  // namespace

// The order matters, as later measures build on earlier ones. With chord 10.24, radius 6, bulge
// 0.2 and base lift 1.68, lift is 2.22, height 10.56, neck 3.38, head 2.52 and neckHeight 3.54.
PeelTabShape PeelTabShape::make(double chord, double radius, double bulge, double baseLift) {
  const double r = radius;
  PeelTabShape s;
  s.lift = baseLift + 0.45 * r * bulge;
  s.height = (0.55 * bulge + 1.65) * r;
  s.halfBase = chord / 2;
  s.neck = std::max(s.halfBase - std::min(0.34 * s.halfBase, std::max(0.34 * r, 0.1 * chord)),
                    0.54 * s.halfBase);
  s.head = std::max(0.42 * r, std::min(0.24 * chord, 0.78 * s.neck));
  s.neckHeight = std::max(0.22 * r, 0.45 * s.head) + s.lift;
  // The second term puts the top of the head at lift + height (centre 10.26 in that example); the
  // first keeps the centre above the neck when the tab is too low for that.
  s.headCentre = std::max(1.1 * s.head + s.neckHeight, s.lift + s.height - s.head);
  s.shoulder = std::max(0.45 * s.lift, s.neckHeight - 0.55 * s.head);
  s.foot = std::max(0.18 * r, 0.25 * s.lift);
  return s;
}

std::vector<Point> PeelTabShape::profile(const TabBase& base) const {
  // Local points (p, q): p along the chord, q out along the normal.
  std::vector<Point> local;
  local.reserve(50);
  // The feet leave the outline straight along the normal; a foot control point pulled in
  // towards the middle would make the perforation dip into the sticker.
  const Point leftFoot{-halfBase, 0}, rightFoot{halfBase, 0};
  const Point leftNeck{-neck, neckHeight}, rightNeck{neck, neckHeight};
  // Each run starts at i = 1 because the point at 0 is the previous run's last, or the chord's
  // start, which the caller adds.
  for (int i = 1; i <= 10; ++i) {
    local.push_back(cubic(leftFoot, {-halfBase, foot}, {-neck, shoulder}, leftNeck, i / 10.0));
  }
  for (int i = 1; i <= 5; ++i)
    local.push_back(leftNeck + (Point{-head, headCentre} - leftNeck) * (i / 5.0));
  for (int i = 1; i <= 20; ++i) {
    // The angle falls from pi to 0, taking the head from its left side over the top to its right.
    const double g = std::numbers::pi - i * std::numbers::pi / 20;
    local.push_back({head * std::cos(g), headCentre + head * std::sin(g)});
  }
  const Point headRight{head, headCentre};
  for (int i = 1; i <= 5; ++i) local.push_back(headRight + (rightNeck - headRight) * (i / 5.0));
  for (int i = 1; i <= 10; ++i) {
    local.push_back(cubic(rightNeck, {neck, shoulder}, {halfBase, foot}, rightFoot, i / 10.0));
  }
  std::vector<Point> points;
  points.reserve(local.size());
  for (const Point& p : local) points.push_back(base.at(p.x, p.y));
  return points;
}

}  // namespace glimra
