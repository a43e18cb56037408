/*
 * Checks how a sheet's placements become cut lines, first as SVG path data in points and then as
 * the cutter's PLT stream. Stickers are placed in sheet units of 1/96 inch, their cut paths lie in
 * a unit box that is scaled, turned and moved with the placement, and the SVG states the result at
 * 72 points to the inch with four decimals. The early tests compare exact text, so number format
 * and spacing count as behaviour. The last test instead reads points back out of both outputs and
 * measures their boxes, which leaves the outline's node count open.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "platform/number_text.h"
#include "render/cut_svg.h"
#include "render/plt_encoder.h"

namespace glimra {
namespace {

using PrintJobRenderer::cutSVG;
using PrintJobRenderer::svgPathData;

// The path fills the unit box, so the cut falls exactly on the placement's edges unless a test
// adds a margin or radius. The perfCut flag decides the stroke colour expected below: #FF8800 when
// set, #F600C3 when not.
StickerCutLayer rectangleLayer(bool perfCut) {
  StickerCutLayer layer;
  layer.id = Uuid::random();
  layer.name = perfCut ? "Perf" : "Kiss";
  layer.path = CutPath::unitRectangle();
  layer.perfCut = perfCut;
  return layer;
}

// An inch square centred 2 in across and 3.5 in down the sheet: 108...180 x 216...288 points.
Placement inchSquare(const Sticker& sticker, std::int64_t quantity) {
  Placement placement;
  placement.id = Uuid::random();
  placement.stickerID = sticker.id;
  placement.position = {192, 336};
  placement.size = {96, 96};
  placement.quantity = quantity;
  return placement;
}

// A node without handles. Two of these in a row give a straight L segment, while handles turn the
// segment into a C.
CutNode corner(double x, double y) {
  return {{x, y}, std::nullopt, std::nullopt};
}

// The opening of a default sheet, 4 x 7 inches: 4 * 72 = 288 and 7 * 72 = 504 points.
const std::string kHeader = R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="288.0000pt" height="504.0000pt" viewBox="0 0 288.0000 504.0000">)";
// The closing side is written out as a line back to the start before the Z, so five points appear
// for four corners.
const std::string kSquare =
    "M 108.0000 216.0000 L 180.0000 216.0000 L 180.0000 288.0000 L 108.0000 288.0000 L "
    "108.0000 216.0000 Z";

std::string pathLine(const std::string& data, const std::string& colour) {
  return "\n<path d=\"" + data + "\" fill=\"none\" stroke=\"" + colour +
         "\" stroke-width=\"0.25\" vector-effect=\"non-scaling-stroke\"/>";
}

TEST(CutSVG, WritesEachCutOncePerCopyInPlacementOrder) {
  Sticker sticker;
  sticker.id = Uuid::random();
  sticker.cutLayers = {rectangleLayer(false), rectangleLayer(true)};
  Placement missing = inchSquare(sticker, 1);
  missing.stickerID = Uuid::random();  // no such sticker: no trace
  const std::unordered_map<Uuid, Sticker> stickers{{sticker.id, sticker}};

  // A quantity of 3 repeats the whole path three times, and a quantity of 0 still cuts once.
  // Copies are grouped by layer within a placement: three kiss cuts, then three perforations,
  // before the next placement begins.
  const std::vector<Placement> placements{inchSquare(sticker, 3), missing, inchSquare(sticker, 0)};
  const std::string kiss = pathLine(kSquare, "#F600C3");
  const std::string perf = pathLine(kSquare, "#FF8800");
  EXPECT_EQ(cutSVG(placements, stickers, SheetSettings{}).value().toStdString(),
            kHeader + kiss + kiss + kiss + perf + perf + perf + kiss + perf + "\n</svg>");
}

TEST(CutSVG, SizesAnEmptySheetByItsMedia) {
  const std::unordered_map<Uuid, Sticker> none;
  SheetSettings sheet;
  EXPECT_EQ(cutSVG({}, none, sheet).value().toStdString(), kHeader + "\n</svg>");

  // Print-only media is 6 inches high, 6 * 72 = 432 points, and still yields a document although
  // there is nothing to cut.
  sheet.mediaType = MediaType::printOnly;
  EXPECT_NE(cutSVG({}, none, sheet)
                .value()
                .toStdString()
                .find(R"(width="288.0000pt" height="432.0000pt" viewBox="0 0 288.0000 432.0000">)"),
            std::string::npos);

  // Custom media takes both sides from the settings: 4.5 * 72 = 324 and 8 * 72 = 576 points.
  sheet.mediaType = MediaType::custom;
  sheet.customWidthInches = 4.5;
  sheet.customHeightInches = 8;
  EXPECT_NE(cutSVG({}, none, sheet)
                .value()
                .toStdString()
                .find(R"(width="324.0000pt" height="576.0000pt" viewBox="0 0 324.0000 576.0000">)"),
            std::string::npos);
}

TEST(CutSVG, PathDataWritesLinesCurvesAndSubpaths) {
  Placement placement;
  placement.position = {192, 336};
  placement.size = {96, 96};

  // The box is 72 points wide from (108, 216), so (1, 0.5) lands on 108 + 72 = 180 and 216 + 36 =
  // 252. An open subpath ends without a Z.
  const CutPath open{{Subpath{{corner(0, 0), corner(1, 0.5)}, false}}};
  EXPECT_EQ(svgPathData(open, placement), "M 108.0000 216.0000 L 180.0000 252.0000");

  // Every node has both handles, so the closing segment is a curve too.
  const CutNode a{{0, 0}, Point{0, -0.25}, Point{0.25, 0}};
  // Handles are positions in the unit box, not offsets from their node; the second member leads
  // into the node and the third leads out. From a to b the controls are a's (0.25, 0), giving 126
  // 216, and b's (0.75, 1), giving 162 288. The closing curve uses b's (1, 1.25) and a's (0,
  // -0.25), which lie outside the box and are not clamped.
  const CutNode b{{1, 1}, Point{0.75, 1}, Point{1, 1.25}};
  const CutPath curved{{Subpath{{a, b}, true}}};
  EXPECT_EQ(svgPathData(curved, placement),
            "M 108.0000 216.0000 C 126.0000 216.0000 162.0000 288.0000 180.0000 288.0000 C "
            "180.0000 306.0000 108.0000 198.0000 108.0000 216.0000 Z");

  // A lone node is skipped; the next subpath follows after exactly one space.
  const CutPath several{{Subpath{{corner(0, 0), corner(1, 0)}, false},
                         Subpath{{corner(0.5, 0.5)}, false},
                         Subpath{{corner(0, 1), corner(1, 1)}, false}}};
  EXPECT_EQ(svgPathData(several, placement),
            "M 108.0000 216.0000 L 180.0000 216.0000 M 108.0000 288.0000 L 180.0000 288.0000");

  // With no subpath of at least two nodes there is no path data at all, rather than an empty
  // string. Closing a lone node does not rescue it.
  EXPECT_EQ(svgPathData(CutPath{{Subpath{{corner(0, 0)}, true}}}, placement), std::nullopt);
  EXPECT_EQ(svgPathData(CutPath{{Subpath{{corner(0, 0)}, false}, Subpath{{corner(1, 1)}, false}}},
                        placement),
            std::nullopt);
}

TEST(CutSVG, PathDataFollowsRotationAndWritesNegativeNumbers) {
  Placement placement;
  placement.position = {0, 0};
  placement.size = {96, 48};
  placement.rotation = std::numbers::pi / 2;  // clockwise on the sheet
  const CutPath open{{Subpath{{corner(1, 0.5), corner(1, 1)}, false}}};
  // Rotation turns about the placement's centre, here the sheet origin. The node (1, 1) is (48,
  // 24) units from it; a quarter turn with y pointing down makes that (-24, 48), or -18 and 36
  // points.
  EXPECT_EQ(svgPathData(open, placement), "M 0.0000 36.0000 L -18.0000 36.0000");
}

TEST(CutSVG, PlacedPointsAreTakenThroughMillimetres) {
  // Through sheet points and then 72/96 these come out a last digit apart: 6.7463 10.2862,
  // and 145.7362 51.5662, which the cutter's stream rounds one step lower (2056).
  Placement small;
  // The left edge is 17.16 - 8.165 = 8.995 units, or 6.74625 points: a tie in the fourth decimal,
  // so the tiny error of the chosen conversion order decides the last digit.
  small.position = {17.16, 21.88};
  small.size = {16.33, 16.33};
  EXPECT_EQ(svgPathData(CutPath{{Subpath{{corner(0, 0), corner(1, 1)}, false}}}, small),
            "M 6.7463 10.2863 L 18.9938 22.5338");

  Placement wide;
  wide.position = {221.56, 96};
  wide.size = {54.49, 54.49};
  const auto data = svgPathData(CutPath{{Subpath{{corner(0, 0), corner(1, 1)}, false}}}, wide);
  EXPECT_EQ(data, "M 145.7363 51.5662 L 186.6038 92.4338");
  const QByteArray svg = QByteArray::fromStdString(kHeader + "\n<path d=\"" + data.value_or("") +
                                                   "\" stroke=\"#F600C3\"/>\n</svg>");
  // PLT coordinates count 1/40 mm, first the distance up from the sheet's bottom edge, then the
  // distance from the left. 145.7363 points are 51.4125 mm, just over 2056.5 steps, hence 2057.
  EXPECT_EQ(PLTEncoder::encode(svg, 10, 10, 1, 1).toStdString(),
            "IN VER0.1.0 KP10 U6384,2057 D5808,2633 U6476,0 @");
}

// The points a cut passes through: every number pair of the SVG path data in sheet points, or
// every knife-down move of the PLT stream in 1/40 mm.
std::vector<Point> svgPoints(const std::string& svg) {
  std::vector<Point> points;
  std::vector<double> numbers;
  // The leading space keeps the search from matching an attribute whose name merely ends in d.
  // Four characters are skipped to reach the data, and the first path is the one read.
  const auto start = svg.find(" d=\"");
  std::istringstream data(svg.substr(start + 4, svg.find('"', start + 4) - start - 4));
  for (std::string token; data >> token;) {
    if (std::isalpha(static_cast<unsigned char>(token.front()))) continue;
    numbers.push_back(parseNumber(token).value());
    if (numbers.size() < 2) continue;
    points.push_back({numbers[0], numbers[1]});
    numbers.clear();
  }
  return points;
}

std::vector<Point> pltPoints(const std::string& plt) {
  std::vector<Point> points;
  std::istringstream stream(plt);
  for (std::string token; stream >> token;) {
    const auto comma = token.find(',');
    // Knife-up moves are dropped, including the one to the start of the cut. A closed outline
    // loses nothing by that, since its last knife-down move returns there.
    if (token.front() != 'D' || comma == std::string::npos) continue;
    points.push_back({parseNumber(token.substr(1, comma - 1)).value(),
                      parseNumber(token.substr(comma + 1)).value()});
  }
  return points;
}

// How close the cut comes to the lower right corner of its box: nothing for a sharp corner.
double cornerGap(const std::vector<Point>& points, const Rect& box) {
  double nearest = std::numeric_limits<double>::infinity();
  for (const Point p : points) {
    nearest = std::min(nearest, std::hypot(p.x - box.maxX(), p.y - box.maxY()));
  }
  return nearest;
}

TEST(CutSVG, ALayersMarginAndCornerRadiusReachTheCutAndTheCutter) {
  struct Case {
    double marginMM;
    double radiusMM;
  };
  constexpr double kPointsPerMM = 72 / 25.4;
  constexpr double kPLTUnitsPerMM = 40;
  for (const Case c : {Case{0, 0}, Case{2, 0}, Case{-3, 0}, Case{0, 5}, Case{2, 5}, Case{-1, 5}}) {
    SCOPED_TRACE("margin " + std::to_string(c.marginMM) + " radius " + std::to_string(c.radiusMM));
    Sticker sticker;
    sticker.id = Uuid::random();
    StickerCutLayer layer = rectangleLayer(false);
    layer.cutMarginMM = c.marginMM;
    layer.cornerRadiusMM = c.radiusMM;
    sticker.cutLayers = {layer};
    const std::unordered_map<Uuid, Sticker> stickers{{sticker.id, sticker}};
    const QByteArray svg = cutSVG({inchSquare(sticker, 1)}, stickers, SheetSettings{}).value();

    // The inch square (108...180 x 216...288 points) grows by the margin on every side about
    // the same centre; a rounded corner keeps clear of the corner of that box by at least a
    // quarter of the radius it has after the margin ((√2 - 1) of it for a circular arc).
    const double sideMM = 25.4 + 2 * c.marginMM;
    // With radius 5 and margin 2 the corner must stay 0.25 * 7 = 1.75 mm clear, with margin -1
    // only 0.25 * 4 = 1 mm.
    const double clearanceMM = 0.25 * (c.radiusMM + c.marginMM);
    const std::vector<Point> onSheet = svgPoints(svg.toStdString());
    const Rect sheetBox = Rect::enclosing(onSheet);
    EXPECT_NEAR(sheetBox.width, sideMM * kPointsPerMM, 0.05);
    EXPECT_NEAR(sheetBox.height, sideMM * kPointsPerMM, 0.05);
    EXPECT_NEAR(sheetBox.x + sheetBox.width / 2, 144, 0.05);
    EXPECT_NEAR(sheetBox.y + sheetBox.height / 2, 252, 0.05);

    const std::vector<Point> cutter =
        pltPoints(PLTEncoder::encode(svg, 42, 53, 8, 0.05).toStdString());
    const Rect cutterBox = Rect::enclosing(cutter);
    // The stream holds whole steps, so each edge may be off by half a step and the width by one;
    // 1.5 leaves room for that.
    EXPECT_NEAR(cutterBox.width, sideMM * kPLTUnitsPerMM, 1.5);
    EXPECT_NEAR(cutterBox.height, sideMM * kPLTUnitsPerMM, 1.5);

    // Without a radius the corner stays sharp whatever the margin. The stream's first axis runs
    // upwards, so its box corner is another one on the sheet, which makes no difference for a
    // symmetrical square.
    if (c.radiusMM > 0) {
      EXPECT_GT(cornerGap(onSheet, sheetBox), clearanceMM * kPointsPerMM);
      EXPECT_GT(cornerGap(cutter, cutterBox), clearanceMM * kPLTUnitsPerMM);
    } else {
      EXPECT_NEAR(cornerGap(onSheet, sheetBox), 0, 0.05);
      EXPECT_NEAR(cornerGap(cutter, cutterBox), 0, 1.5);
    }
  }
}

}  // namespace
}  // namespace glimra
