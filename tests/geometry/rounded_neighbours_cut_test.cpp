// A corner radius at no margin on a drawing of several pieces: a corner's arc that reaches
// another piece, or a hole, never takes the knife across that piece's cut or into its ink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "geometry/placement_cut_resolver.h"
#include "model/sheet_units.h"
#include "support/cut_clearance.h"
#include "support/geometry_test_support.h"

namespace glimra {
namespace {

using Ring = std::vector<Point>;

// Drawings are given in millimetres and laid on a 22 mm sticker, a millimetre in from its edge.
constexpr Size kSticker{22, 22};

CutPath drawing(const std::vector<Ring>& rings) {
  CutPath path;
  for (const Ring& ring : rings) {
    Ring unit;
    for (const Point& p : ring)
      unit.push_back({(p.x + 1) / kSticker.width, (p.y + 1) / kSticker.height});
    path.subpaths.push_back(Subpath::fromPoints(unit, true));
  }
  return path;
}

// The sticker's placement, whose size in millimetres is kSticker to within its rounding.
Placement placementOf(const Sticker& sticker) {
  Placement placement;
  placement.stickerID = sticker.id;
  placement.size = {kSticker.width * kSheetPointsPerMM, kSticker.height * kSheetPointsPerMM};
  return placement;
}

// An imported drawing's cut at no margin, as a placement of it resolves it.
CutPath resolvedAtNoMargin(const CutPath& artwork, double radius) {
  Sticker sticker;
  sticker.id = Uuid::random();
  sticker.cutLayers = {testing::cutLayer(artwork)};
  sticker.cutLayers[0].kind = StickerCutLayer::Kind::svg;
  sticker.cutLayers[0].cutMarginMM = 0;
  sticker.cutLayers[0].cornerRadiusMM = radius;
  const std::vector<ResolvedPlacementCut> cuts =
      PlacementCutResolver::resolvedCuts(placementOf(sticker), sticker);
  return cuts.empty() ? CutPath{} : cuts.front().path;
}

const Ring kL{{0, 0}, {20, 0}, {20, 4}, {4, 4}, {4, 20}, {0, 20}};
const Ring kFrame{{0, 0}, {20, 0}, {20, 20}, {0, 20}};
const Ring kFrameHole{{1, 1}, {1, 19}, {19, 19}, {19, 1}};

Ring square(Point corner, double side) {
  return {corner, corner + Point{side, 0}, corner + Point{side, side}, corner + Point{0, side}};
}

// A straight stroke from `a` to `b`, `width` wide, with square ends.
Ring stroke(Point a, Point b, double width) {
  const Point along = (b - a) / distance(a, b);
  const Point across = Point{-along.y, along.x} * (width / 2);
  return {a - across, b - across, b + across, a + across};
}

// An X of two strokes `width` wide crossing at `centre`, its arms `arm` long along the
// diagonals, as one outline.
Ring cross(Point centre, double arm, double width) {
  Ring ring;
  const double w = width / 2;
  for (int k = 0; k < 4; ++k) {
    const double angle = M_PI / 4 + k * M_PI / 2;
    const Point along{std::cos(angle), std::sin(angle)};
    const Point next{std::cos(angle + M_PI / 2), std::sin(angle + M_PI / 2)};
    const Point across = next;  // the arm's left, turning towards the next arm
    ring.push_back(centre + along * arm - across * w);
    ring.push_back(centre + along * arm + across * w);
    ring.push_back(centre + (along + next) * w);
  }
  return ring;
}

// How many rings of the cut hold the point: odd where it lies on a sticker.
int ringsHolding(const CutPath& cut, Point p) {
  int holding = 0;
  for (const Ring& ring : testing::detail::ringsInMillimetres(cut, kSticker)) {
    holding += testing::detail::inside(p + Point{1, 1}, ring) ? 1 : 0;
  }
  return holding;
}

TEST(RoundedNeighboursCut, AnArcReachingAnotherPieceOrAHoleGoesRoundIt) {
  struct Case {
    std::string name;
    std::vector<Ring> pieces;
    std::vector<Ring> reached;  // the pieces an arc reaches, whose ink the knife keeps out of
    Point inside;               // a point of their ink, which stays on a sticker
    double radius;
  };
  const Ring xInHole = cross({10, 10}, 12.1, 0.6);
  const std::vector<Case> cases{
      {"L with a stroke in its bay",
       {kL, stroke({4.5, 4.3}, {4.8, 15}, 0.3)},
       {stroke({4.5, 4.3}, {4.8, 15}, 0.3)},
       {4.75, 12},
       3},
      {"L with a 1 mm square in its bay",
       {kL, square({4.5, 4.5}, 1)},
       {square({4.5, 4.5}, 1)},
       {5, 5},
       3},
      {"L with a square wholly under its arc",
       {kL, square({4.3, 4.3}, 0.3)},
       {square({4.3, 4.3}, 0.3)},
       {4.45, 4.45},
       3},
      {"frame with an X in its hole", {kFrame, kFrameHole, xInHole}, {xInHole}, {10, 10}, 3},
      {"frame with an X in its hole, radius 8",
       {kFrame, kFrameHole, xInHole},
       {xInHole},
       {10, 10},
       8},
      {"hole across a rounded corner", {kFrame, square({1.5, 1.5}, 2)}, {}, {10, 10}, 8},
  };
  for (const Case& c : cases) {
    const CutPath artwork = drawing(c.pieces);
    const CutPath cut = resolvedAtNoMargin(artwork, c.radius);
    ASSERT_FALSE(cut.subpaths.empty()) << c.name;
    const testing::CutClearance clearance = testing::measureCutClearance(artwork, cut, kSticker);
    EXPECT_FALSE(clearance.crossesItself) << c.name << ": " << clearance.describe();
    const CutPath reached = drawing(c.reached);
    EXPECT_LE(testing::deepestIntoKeptInk(reached, reached.roundingCorners(c.radius, kSticker), cut,
                                          kSticker),
              0.02)
        << c.name;
    EXPECT_EQ(ringsHolding(cut, c.inside) % 2, 1) << c.name;
  }
}

TEST(RoundedNeighboursCut, PiecesNoArcReachesAreCutAsRounded) {
  const std::vector<std::vector<Ring>> drawings{
      {kL},
      {kL, stroke({10, 8}, {10, 15}, 0.3)},
      {kFrame, kFrameHole},
      {kFrame, kFrameHole, square({9.5, 9.5}, 1)},
  };
  for (const std::vector<Ring>& pieces : drawings) {
    const CutPath artwork = drawing(pieces);
    for (const double radius : {3.0, 8.0}) {
      EXPECT_EQ(resolvedAtNoMargin(artwork, radius),
                artwork.roundingCorners(radius, placementOf(Sticker{}).sizeMM()))
          << pieces.size() << " pieces, radius " << radius;
    }
  }
}

// A shape drawn over another inside a piece is no hole however the piece's rounded corner
// runs across it: it keeps a knife ring of its own, where a hole of the piece would be left
// out with the corner the rounding took off.
TEST(RoundedNeighboursCut, AShapeDrawnOverAnotherIsNeverTakenOutAsAHole) {
  const CutPath artwork = drawing({kFrame, square({0.2, 0.2}, 1), square({1, 0.1}, 1)});
  for (const double radius : {3.0, 8.0}) {
    EXPECT_GE(ringsHolding(resolvedAtNoMargin(artwork, radius), {0.6, 0.6}), 1)
        << "radius " << radius;
  }
}

// The ring turned to start at its point `start` and, when `reversed`, to run the other way.
Ring reordered(Ring ring, std::size_t start, bool reversed) {
  std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(start), ring.end());
  if (reversed) std::reverse(ring.begin() + 1, ring.end());
  return ring;
}

Ring circle(Point centre, double radius) {
  Ring ring;
  for (int k = 0; k < 48; ++k) {
    const double angle = 2 * M_PI * k / 48;
    ring.push_back(centre + Point{std::cos(angle), std::sin(angle)} * radius);
  }
  return ring;
}

// Pieces that touch (a shared corner, a circle on a corner or an edge, a shadow drawn against
// its piece) neither cross nor hold each other, whichever point their outlines start at and
// whichever way they run: each keeps the cut it gets alone.
TEST(RoundedNeighboursCut, TouchingPiecesKeepTheirOwnCuts) {
  struct Case {
    std::string name;
    std::vector<Ring> pieces;
  };
  std::vector<Case> cases;
  const Ring lower{{4.5, 4.5}, {2, 4.5}, {2, 2}, {4.5, 2}};
  const Ring upper{{4.5, 4.5}, {7, 4.5}, {7, 7}, {4.5, 7}};
  for (std::size_t first = 0; first < 4; ++first) {
    for (std::size_t second = 0; second < 4; ++second) {
      for (const bool reversed : {false, true}) {
        cases.push_back({"squares on a corner, starts " + std::to_string(first) + " and " +
                             std::to_string(second) + (reversed ? ", reversed" : ""),
                         {reordered(lower, first, reversed), reordered(upper, second, reversed)}});
      }
    }
  }
  cases.push_back({"squares on one edge", {square({2, 2}, 2.5), square({4.5, 2}, 2.5)}});
  cases.push_back({"squares on half an edge", {square({2, 2}, 2.5), square({4.5, 3}, 2.5)}});
  cases.push_back({"circle on a corner",
                   {square({2, 2}, 4), circle({6 + 2 * M_SQRT1_2, 6 + 2 * M_SQRT1_2}, 2)}});
  cases.push_back({"circle on an edge", {circle({4, 8}, 2), square({2, 10}, 4)}});
  cases.push_back({"drop shadow drawn beside its piece",
                   {square({2, 2}, 10), {{12, 3}, {13, 3}, {13, 13}, {3, 13}, {3, 12}, {12, 12}}}});
  cases.push_back(
      {"square in a frame's hole on its edge", {kFrame, kFrameHole, square({1, 8}, 3)}});
  const Size size = placementOf(Sticker{}).sizeMM();
  for (const Case& c : cases) {
    const CutPath artwork = drawing(c.pieces);
    for (const double radius : {0.2, 1.0, 3.0}) {
      const CutPath cut = resolvedAtNoMargin(artwork, radius);
      EXPECT_EQ(cut, artwork.roundingCorners(radius, size)) << c.name << ", radius " << radius;
    }
  }
}

}  // namespace
}  // namespace glimra
