#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/cut_path.h"

namespace glimra {

// Reading the geometry of SVG elements in their own coordinates: path data, the basic
// shapes and the number lists they share. Curves stay cubic (quadratics are raised,
// circles and rounded corners are quarter-ellipse cubics); elliptical arcs become straight
// nodes, one per step of at most 4 degrees. Nothing here raises: unreadable input ends the
// reading and keeps what was read before it.

// An element's attributes by exact name.
using SVGAttributes = std::map<std::string, std::string, std::less<>>;

// The handle length of a quarter-ellipse cubic as a fraction of its radius.
inline constexpr double kSVGKappa = 0.5522847498307936;

std::vector<std::string_view> tokenizeSVGPathData(std::string_view text);

// The numbers of a list (view box, points, transform arguments); unreadable items are skipped.
std::vector<double> parseSVGNumberList(std::string_view text);

// A shape attribute's number: trimmed, trailing letters and percent signs (units) removed; an
// absolute unit (px, pt, pc, in, cm, mm, any case) converts at 96 user units an inch.
std::optional<double> parseSVGNumber(const std::optional<std::string_view>& attribute);

std::vector<Point> parseSVGPoints(std::string_view text);

// The subpaths of path data with at least two nodes each, in order.
std::vector<Subpath> parseSVGPathData(std::string_view data);

std::optional<Subpath> svgRectSubpath(const SVGAttributes& attributes);
std::optional<Subpath> svgCircleSubpath(const SVGAttributes& attributes);
std::optional<Subpath> svgEllipseSubpath(const SVGAttributes& attributes);
std::optional<Subpath> svgLineSubpath(const SVGAttributes& attributes);
std::optional<Subpath> svgPolySubpath(const SVGAttributes& attributes, bool closed);

}  // namespace glimra
