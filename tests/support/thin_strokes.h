#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "model/cut_path.h"

namespace glimra::testing {

// Artwork of thin strokes as a drawing program exports it, in millimetres: corners a radius
// of a millimetre or more cannot round without its arc running across a stroke beside them.
struct ThinStrokeShape {
  std::string name;
  std::vector<Point> ring;

  // The sticker's box: the shape with a millimetre of backing round it.
  Size size() const {
    const Rect box = Rect::enclosing(ring);
    return {box.width + 2, box.height + 2};
  }

  // The shape as the outline of the artwork in the sticker's unit box.
  CutPath path() const {
    const Rect box = Rect::enclosing(ring);
    const Size sticker = size();
    std::vector<Point> unit;
    for (const Point& p : ring) {
      unit.push_back(
          {(p.x - box.minX() + 1) / sticker.width, (p.y - box.minY() + 1) / sticker.height});
    }
    return CutPath{{Subpath::fromPoints(unit, true)}};
  }
};

namespace detail {

// Strokes `width` wide and `height` high rising from the top of a bar `barHeight` high, the
// first flush with the bar's left end, each `gap` after the last; the bar runs on to `length`.
inline std::vector<Point> barWithStrokes(int strokes, double width, double gap, double height,
                                         double barHeight, double length) {
  std::vector<Point> ring{{0, 0}};
  for (int i = 0; i < strokes; ++i) {
    const double left = i * (width + gap);
    if (i > 0) ring.push_back({left, barHeight});
    ring.push_back({left, height});
    ring.push_back({left + width, height});
    ring.push_back({left + width, barHeight});
  }
  if (ring.back().x < length) {
    ring.push_back({length, barHeight});
    ring.push_back({length, 0});
  } else {
    ring.back().y = 0;  // a last stroke flush with the bar's end runs straight down it
  }
  return ring;
}

}  // namespace detail

inline std::vector<ThinStrokeShape> thinStrokeShapes() {
  std::vector<ThinStrokeShape> shapes;
  // A bar with two 0.3 mm strokes rising from one end.
  shapes.push_back({"bar", detail::barWithStrokes(2, 0.3, 0.55, 9, 0.6, 13)});
  // A comb: teeth along the whole of its back, flush with both ends.
  shapes.push_back({"comb", detail::barWithStrokes(12, 0.3, 0.5, 8, 0.8, 11 * 0.8 + 0.3)});
  // A rake: tines 0.3 mm wide hanging 3.4 mm under a head 0.6 mm deep, the outer two flush
  // with its ends, and a handle 0.4 mm wide rising from its middle.
  {
    std::vector<Point> rake;
    for (int i = 0; i < 6; ++i) {
      const double left = i * 9.7 / 5;
      rake.insert(rake.end(), {{left, 3.4}, {left, 0}, {left + 0.3, 0}, {left + 0.3, 3.4}});
    }
    rake.front() = {0, 4};
    rake.back() = {10, 4};
    rake.insert(rake.end(), {{5.2, 4}, {5.2, 16}, {4.8, 16}, {4.8, 4}});
    shapes.push_back({"rake", rake});
  }
  // An E of 0.4 mm strokes, its arms 6 mm long.
  shapes.push_back({"E",
                    {{0, 0},
                     {6, 0},
                     {6, 0.4},
                     {0.4, 0.4},
                     {0.4, 4.8},
                     {4.5, 4.8},
                     {4.5, 5.2},
                     {0.4, 5.2},
                     {0.4, 9.6},
                     {6, 9.6},
                     {6, 10},
                     {0, 10}}});
  // A T whose bar ends in thin serifs hanging from it.
  shapes.push_back({"T",
                    {{0, 6},
                     {0.3, 6},
                     {0.3, 10},
                     {5.8, 10},
                     {5.8, 0},
                     {6.2, 0},
                     {6.2, 10},
                     {11.7, 10},
                     {11.7, 6},
                     {12, 6},
                     {12, 10.6},
                     {0, 10.6}}});
  // Stars whose rays are thin spikes, from five to twelve of them.
  for (const int rays : {5, 8, 12}) {
    std::vector<Point> star;
    for (int i = 0; i < 2 * rays; ++i) {
      const double angle = -M_PI / 2 + i * M_PI / rays;
      const double radius = i % 2 == 0 ? 8 : 1.2;
      star.push_back({8 + radius * std::cos(angle), 8 + radius * std::sin(angle)});
    }
    shapes.push_back({"star of " + std::to_string(rays), star});
  }
  return shapes;
}

}  // namespace glimra::testing
