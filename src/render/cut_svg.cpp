/*
 * Writes the cuts of a sheet as an SVG document in points. Each placement's sticker is looked up,
 * its cuts are resolved in the sticker's unit box, and every node and handle is then scaled,
 * rotated and moved onto the sheet as path text. The quantity travels along with each path and is
 * only expanded when the document is put together, where the stroke colour marks the kind of cut.
 */
#include "render/cut_svg.h"

#include <cmath>

#include "geometry/placement_cut_resolver.h"
#include "model/sheet_units.h"
#include "platform/number_text.h"
#include "render/output_units.h"
#include "render/print_limits.h"

namespace glimra::PrintJobRenderer {

namespace {

constexpr double kSVGPointsPerMillimetre = kPointsPerInch / kMMPerInch;

std::string number(double value) {
  return formatFixed(value, 4);
}

// A point of the sticker's unit box as "X Y" in document points. Evaluated through
// millimetres in exactly this order, so every document of a sheet comes out digit for digit
// the same: the shorter way through sheet points lands a last digit apart on about one sheet
// in five, and now and then one step of the cutter's stream apart.
std::string placedPoint(const Placement& placement, Point normalized) {
  const double width = placement.size.width * kMMPerSheetPoint;
  const double height = placement.size.height * kMMPerSheetPoint;
  const double x = placement.position.x * kMMPerSheetPoint;
  const double y = placement.position.y * kMMPerSheetPoint;
  // Offsets are taken from the middle of the box because position is the placement's centre and
  // the rotation turns about it. With no rotation, the unit point (0.5, 0.5) lands exactly on
  // position.
  const double dx = normalized.x * width - width / 2;
  const double dy = normalized.y * height - height / 2;
  const double c = std::cos(placement.rotation);
  const double s = std::sin(placement.rotation);
  return number(((dx * c + x) - dy * s) * kSVGPointsPerMillimetre) + " " +
         number((dy * c + (dx * s + y)) * kSVGPointsPerMillimetre);
}

// Needs at least two nodes: nodes[0] is read unconditionally, and the unsigned size() - 1 would
// wrap around for an empty list. svgPathData filters out shorter subpaths before calling.
void appendSubpath(std::string& text, const Subpath& subpath, const Placement& placement) {
  const auto& nodes = subpath.nodes;
  if (!text.empty()) text += " ";
  text += "M " + placedPoint(placement, nodes[0].point);
  // A closed subpath has one more segment, from the last node back to the first: four nodes make
  // four segments closed and three open. The modulo below supplies that wrap.
  const std::size_t segments = subpath.isClosed ? nodes.size() : nodes.size() - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const CutNode& current = nodes[i];
    const CutNode& next = nodes[(i + 1) % nodes.size()];
    // A segment is shaped by the out handle of its start and the in handle of its end. Only when
    // both are missing is it a straight line.
    if (!current.outHandle && !next.inHandle) {
      text += " L " + placedPoint(placement, next.point);
      continue;
    }
    // A single missing handle falls back to its own anchor, which keeps the segment a valid cubic.
    text += " C " + placedPoint(placement, current.outHandle.value_or(current.point)) + " " +
            placedPoint(placement, next.inHandle.value_or(next.point)) + " " +
            placedPoint(placement, next.point);
  }
  if (subpath.isClosed) text += " Z";
}

}  // namespace

std::optional<std::string> svgPathData(const CutPath& path, const Placement& placement) {
  if (path.nodeCount() <= 1) return std::nullopt;
  std::string text;
  for (const Subpath& subpath : path.subpaths) {
    if (subpath.nodes.size() < 2) continue;
    appendSubpath(text, subpath, placement);
  }
  // Several subpaths that are all too short get past the node count above, so the text can still
  // be empty here.
  if (text.empty()) return std::nullopt;
  return text;
}

std::vector<SVGCutPath> svgCutPaths(const std::vector<Placement>& placements,
                                    const StickerLookup& lookup) {
  std::vector<SVGCutPath> paths;
  for (const Placement& placement : placements) {
    const Sticker* const sticker = lookup(placement.stickerID);
    if (sticker == nullptr) continue;
    for (const ResolvedPlacementCut& cut :
         PlacementCutResolver::resolvedCuts(placement, *sticker)) {
      auto data = svgPathData(cut.path, placement);
      if (!data) continue;
      paths.push_back({std::move(*data), cut.perfCut, placement.quantity});
    }
  }
  return paths;
}

std::optional<QByteArray> cutSVG(const std::vector<Placement>& placements,
                                 const StickerLookup& lookup, const SheetSettings& settings) {
  if (printLimitsProblem(placements, settings)) return std::nullopt;
  const Size inches = settings.sizeInches();
  const std::string width = number(inches.width * kPointsPerInch);
  const std::string height = number(inches.height * kPointsPerInch);
  std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>)";
  text +=
      "\n"
      R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" +
      width + R"(pt" height=")" + height + R"(pt" viewBox="0 0 )" + width + " " + height + R"(">)";
  for (const SVGCutPath& path : svgCutPaths(placements, lookup)) {
    const std::string line =
        "\n"
        R"(<path d=")" +
        path.pathData + R"(" fill="none" stroke=")" + (path.isPerf ? "#FF8800" : "#F600C3") +
        R"(" stroke-width="0.25" vector-effect="non-scaling-stroke"/>)";
    // A quantity of zero or less still writes the path once. Copies are identical lines on top of
    // each other, not shifted ones.
    for (std::int64_t copy = 0; copy < std::max<std::int64_t>(1, path.quantity); ++copy) {
      text += line;
    }
  }
  text += "\n</svg>";
  return QByteArray::fromStdString(text);
}

std::optional<QByteArray> cutSVG(const std::vector<Placement>& placements,
                                 const std::unordered_map<Uuid, Sticker>& stickers,
                                 const SheetSettings& settings) {
  return cutSVG(placements, stickerLookup(stickers), settings);
}

}  // namespace glimra::PrintJobRenderer
