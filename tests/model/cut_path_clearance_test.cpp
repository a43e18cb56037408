// A grown cut must go round the artwork, never through it: these shapes are the ones whose
// shifted edges pass each other, overlap another piece, or loop many times.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include "model/cut_path.h"
#include "model/polygon_clipping.h"
#include "model/polygon_offset.h"
#include "model/ring_union.h"
#include "model/sticker_cut_layer.h"
#include "model/svg_path_data.h"
#include "support/cut_clearance.h"
#include "support/geometry_test_support.h"

namespace glimra {
namespace {

// How much closer than its margin a cut may come to the artwork.
constexpr double kAllowedShortfall = 0.05;

using Ring = std::vector<Point>;

// Rings given in millimetres, as a path in the unit box of `size`.
CutPath pathInBox(const std::vector<Ring>& rings, Size size) {
  CutPath path;
  for (const Ring& ring : rings) {
    Ring unit;
    for (const Point& p : ring) unit.push_back({p.x / size.width, p.y / size.height});
    path.subpaths.push_back(Subpath::fromPoints(unit, true));
  }
  return path;
}

Ring rectangle(double x, double y, double w, double h) {
  return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

// r(t) = 20 + 0.3 sin(70 t) about (25, 25).
Ring wavyCircle() {
  Ring ring;
  for (int i = 0; i < 1400; ++i) {
    const double t = 2 * std::numbers::pi * i / 1400;
    const double r = 20 + 0.3 * std::sin(70 * t);
    ring.push_back({25 + r * std::cos(t), 25 + r * std::sin(t)});
  }
  return ring;
}

// A traced-looking outline of 2,000 points: a blob with a rough edge, notches and spikes.
Ring noisyOutline(unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> jitter(0, 0.25);
  std::uniform_real_distribution<double> unit(0, 1);
  Ring ring;
  double drift = 0;
  for (int i = 0; i < 2000; ++i) {
    const double t = 2 * std::numbers::pi * i / 2000;
    drift = 0.97 * drift + jitter(random);
    double r = 25 + 4 * std::sin(3 * t) + drift;
    if (unit(random) < 0.01) r += 3 * (unit(random) - 0.4);  // a spike or a notch
    ring.push_back({35 + r * std::cos(t), 35 + r * std::sin(t)});
  }
  return ring;
}

// Two lobes meeting where the outline crosses itself at (5, 5): the 4 mm one on the left
// runs the other way round.
Ring figureEight() {
  return {{1, 3}, {15, 10}, {15, 0}, {1, 7}};
}

struct Shape {
  std::string name;
  std::vector<Ring> rings;  // millimetres
  Size size;
};

std::vector<Shape> shapes() {
  return {
      // A 1 mm slot 10 mm deep into a 20 mm square.
      {"notch",
       {{{0, 0}, {20, 0}, {20, 20}, {10.5, 20}, {10.5, 10}, {9.5, 10}, {9.5, 20}, {0, 20}}},
       {20, 20}},
      // Two 5 x 20 legs 2.5 mm apart on a 5 mm foot.
      {"U",
       {{{0, 0}, {12.5, 0}, {12.5, 25}, {7.5, 25}, {7.5, 5}, {5, 5}, {5, 25}, {0, 25}}},
       {12.5, 25}},
      // Three blocks 1 to 2 mm apart, and a dot over the middle one.
      {"pieces",
       {rectangle(0, 10, 8, 20), rectangle(9, 10, 8, 20), rectangle(19, 10, 8, 20),
        rectangle(11, 6, 3, 3)},
       {27, 30}},
      {"wavy circle", {wavyCircle()}, {50, 50}},
      {"noisy outline", {noisyOutline(7)}, {70, 70}},
      // An outline that crosses itself: its 4 mm lobe runs the other way round.
      {"figure eight", {figureEight()}, {16, 10}},
      // A blob with a stem traced out and back, the two sides crossing halfway, so that the
      // last 5 mm of the stem runs the other way round.
      {"twisted stem",
       {{{0, 0}, {20, 0}, {20, 9.9}, {30, 10.3}, {30, 9.9}, {20, 10.3}, {20, 20}, {0, 20}}},
       {30, 20}},
  };
}

TEST(CutPathClearance, GrownCutsKeepTheMarginFromEveryPiece) {
  for (const Shape& shape : shapes()) {
    const CutPath artwork = pathInBox(shape.rings, shape.size);
    for (const double margin : {1.0, 1.5, 3.0, 5.0}) {
      const auto cut = artwork.offset(margin, shape.size);
      ASSERT_TRUE(cut) << shape.name << " at " << margin;
      const testing::CutClearance clearance =
          testing::measureCutClearance(artwork, *cut, shape.size);
      EXPECT_FALSE(clearance.crossesItself || clearance.entersArtwork || clearance.artworkOutside)
          << shape.name << " at " << margin << ": " << clearance.describe();
      EXPECT_GE(clearance.nearest, margin - kAllowedShortfall) << shape.name << " at " << margin;
    }
  }
}

TEST(CutPathClearance, ShrunkCutsNeverCrossThemselves) {
  for (const Shape& shape : shapes()) {
    const CutPath artwork = pathInBox(shape.rings, shape.size);
    for (const double margin : {-1.0, -1.5, -3.0}) {
      const auto cut = artwork.offset(margin, shape.size);
      if (!cut) continue;  // nothing is left of a piece narrower than twice the shrink
      for (const auto& ring : cut->flattenedSubpaths(1e-4)) {
        EXPECT_FALSE(PolygonOffset::firstSelfIntersection(ring)) << shape.name << " at " << margin;
      }
    }
  }
}

TEST(CutPathClearance, OverlappingPiecesBecomeOneCutAndPiecesApartKeepTheirOwn) {
  const Size size{40, 20};
  // Two squares 2 mm apart and a third 12 mm from them.
  const CutPath artwork =
      pathInBox({rectangle(0, 5, 10, 10), rectangle(12, 5, 10, 10), rectangle(34, 5, 6, 6)}, size);
  const auto apart = artwork.offset(0.5, size);
  ASSERT_TRUE(apart);
  EXPECT_EQ(apart->subpaths.size(), 3u);
  const auto joined = artwork.offset(1.5, size);
  ASSERT_TRUE(joined);
  ASSERT_EQ(joined->subpaths.size(), 2u);
  // The lone square's ring is exactly its own offset, as it was before any union.
  const auto lone = pathInBox({rectangle(34, 5, 6, 6)}, size).offset(1.5, size);
  ASSERT_TRUE(lone);
  EXPECT_EQ(joined->subpaths[1], lone->subpaths[0]);
  // The joined cut runs round both squares as one outline, in the first square's direction.
  const Rect box = CutPath{{joined->subpaths[0]}}.bounds(size);
  EXPECT_NEAR(box.width, 25, 1e-6);
  EXPECT_NEAR(box.height, 13, 1e-6);
  EXPECT_EQ(PolygonOffset::signedArea(joined->subpaths[0].flattened(1e-4)) > 0,
            PolygonOffset::signedArea(artwork.subpaths[0].flattened(1e-4)) > 0);
}

TEST(CutPathClearance, PiecesWhoseCutsComeNearerThanTheKnifeKeepsApartAreCutAsOne) {
  // A square and, beside it, a round piece, another square or one turned on its corner,
  // placed so that their 1 mm cuts pass each other `apart` millimetres away: where a knife
  // cannot keep two cuts apart it would cut free the sliver between them, so they are one cut
  // round both.
  const Size size{40, 20};
  const Ring square = rectangle(2, 5, 10, 10);
  struct Case {
    std::string name;
    Ring beside;  // its cut `apart` from the square's at x = 13 + apart
    double apart;
  };
  std::vector<Case> cases;
  for (const double apart : {0.01, 0.06, 0.15, 0.3}) {
    const double left = 13 + apart + 1;  // the piece's left edge, a margin inside its cut
    cases.push_back({"square", rectangle(left, 5, 10, 10), apart});
    // The disc's cut bulges towards the square's straight one at mid-height.
    cases.push_back({"disc", testing::circlePoints({left + 5, 10}, 5, 720), apart});
    // A square turned on its corner points at the square's edge: its cut's corner lies the
    // margin's diagonal beyond it.
    const double tip = 13 + apart + std::numbers::sqrt2;
    cases.push_back({"corner", {{tip, 10}, {tip + 5, 5}, {tip + 10, 10}, {tip + 5, 15}}, apart});
  }
  for (const Case& c : cases) {
    const std::string where = c.name + " " + std::to_string(c.apart) + " mm apart";
    const CutPath artwork = pathInBox({square, c.beside}, size);
    const auto cut = artwork.offset(1, size);
    ASSERT_TRUE(cut) << where;
    const testing::CutClearance clearance = testing::measureCutClearance(artwork, *cut, size);
    EXPECT_FALSE(clearance.crossesItself || clearance.entersArtwork || clearance.artworkOutside)
        << where << ": " << clearance.describe();
    EXPECT_GE(clearance.nearest, 1 - kAllowedShortfall) << where;
    if (c.apart >= kKnifeSeparation) {
      EXPECT_EQ(cut->subpaths.size(), 2u) << where;
      continue;
    }
    ASSERT_EQ(cut->subpaths.size(), 1u) << where;
    // The gap between the two cuts lies inside the one.
    const std::vector<Point> ring = testing::detail::ringsInMillimetres(*cut, size).front();
    EXPECT_TRUE(testing::detail::inside({13 + c.apart / 2, 10}, ring)) << where;
  }
}

// The word "Robea" in a bold sans face, 160 points high on a 1400 x 320 image, as the import
// traces it, in the image's pixels.
constexpr std::string_view kTracedWord =
    "M 39.50,94.50 L 38.50,239.50 L 75.50,239.50 L 76.50,184.50 L 94.50,185.50"
    " C 99.33,186.83 103.59,189.56 105.50,192.50 L 129.50,239.50 L 169.50,239.50"
    " L 143.50,187.50 C 139.46,181.35 124.46,178.72 125.50,172.50"
    " C 126.67,165.50 147.33,155.83 150.50,145.50 C 153.67,135.17 147.67,118.00 144.50,110.50"
    " C 142.75,106.35 136.83,103.00 131.50,100.50 C 126.42,98.12 123.64,96.23 112.50,95.50"
    " L 39.50,94.50 Z M 327.50,88.50 L 327.50,238.50 L 362.50,239.50 L 363.50,225.50"
    " L 380.50,239.50 C 382.75,240.92 386.17,242.00 390.50,242.50"
    " C 394.83,243.00 401.81,243.50 406.50,242.50 C 412.00,241.33 420.10,238.61 423.50,235.50"
    " C 429.33,230.17 439.65,220.63 441.50,210.50 C 444.00,196.83 441.50,166.00 438.50,153.50"
    " C 436.74,146.18 428.83,139.67 423.50,135.50 C 419.57,132.43 412.00,129.67 406.50,128.50"
    " C 401.81,127.50 394.83,128.00 390.50,128.50 C 386.17,129.00 382.75,130.08 380.50,131.50"
    " L 363.50,145.50 L 362.50,88.50 L 327.50,88.50 Z M 231.50,128.50"
    " C 223.67,129.83 213.77,132.89 207.50,136.50 C 200.83,140.33 193.61,145.34 191.50,151.50"
    " C 187.67,162.67 182.17,189.83 184.50,203.50 C 186.57,215.64 198.67,227.17 205.50,233.50"
    " C 209.36,237.08 217.33,240.00 225.50,241.50 C 233.67,243.00 245.67,243.67 254.50,242.50"
    " C 263.33,241.33 272.46,238.13 278.50,234.50 C 285.17,230.50 292.15,225.04 294.50,218.50"
    " C 298.33,207.83 304.17,184.17 301.50,170.50 C 298.83,156.83 286.33,143.50 278.50,136.50"
    " C 274.29,132.74 262.33,129.83 254.50,128.50 C 247.12,127.24 238.88,127.24 231.50,128.50"
    " Z M 511.50,128.50 C 503.83,129.83 493.46,132.87 487.50,136.50"
    " C 480.67,140.67 472.89,146.55 470.50,153.50 C 466.67,164.67 461.33,189.83 464.50,203.50"
    " C 467.51,216.48 481.33,229.00 489.50,235.50 C 493.80,238.92 505.33,241.33 513.50,242.50"
    " C 521.67,243.67 530.10,243.74 538.50,242.50 C 548.67,241.00 569.74,238.26 574.50,233.50"
    " L 574.50,206.50 L 545.50,218.50 L 519.50,219.50 L 503.50,210.50 L 498.50,195.50"
    " L 579.50,194.50 L 578.50,169.50 C 574.83,160.00 565.00,144.33 557.50,137.50"
    " C 553.01,133.41 541.17,130.00 533.50,128.50 C 526.81,127.19 518.50,127.28 511.50,128.50"
    " Z M 667.50,128.50 C 658.50,127.33 646.33,127.67 636.50,128.50"
    " C 626.67,129.33 611.37,130.32 608.50,133.50 L 608.50,159.50 L 633.50,151.50"
    " L 658.50,151.50 L 674.50,165.50 L 673.50,170.50 L 627.50,172.50"
    " C 615.83,175.33 606.80,181.16 603.50,187.50 C 599.17,195.83 600.33,214.67 601.50,222.50"
    " C 602.22,227.37 606.00,231.17 610.50,234.50 C 615.00,237.83 622.50,241.17 628.50,242.50"
    " C 633.66,243.65 641.83,243.00 646.50,242.50 C 651.17,242.00 654.36,240.93 656.50,239.50"
    " L 673.50,224.50 L 674.50,239.50 L 709.50,239.50 L 705.50,153.50"
    " C 704.16,146.18 696.83,139.67 690.50,135.50"
    " C 685.47,132.19 676.50,129.67 667.50,128.50 Z";

CutPath tracedWord() {
  CutPath path;
  const auto unit = [](Point p) { return Point{p.x / 1400, p.y / 320}; };
  for (Subpath subpath : parseSVGPathData(kTracedWord)) {
    for (CutNode& node : subpath.nodes) {
      node.point = unit(node.point);
      if (node.inHandle) node.inHandle = unit(*node.inHandle);
      if (node.outHandle) node.outHandle = unit(*node.outHandle);
    }
    path.subpaths.push_back(std::move(subpath));
  }
  return path;
}

TEST(CutPathClearance, AWordsLettersAreNeverCutNearerEachOtherThanTheKnifeKeepsApart) {
  // At a 1 mm margin the cuts of the R and the o, and of other letters at other sizes, pass
  // each other a few hundredths of a millimetre apart. First the size a placement of the
  // image starts at on the sheet (384 x 88 points), then others around it.
  const CutPath artwork = tracedWord();
  ASSERT_EQ(artwork.subpaths.size(), 5u);
  std::vector<Size> sizes{{101.6, 88 * 25.4 / 96}};
  for (const double width : {100.0, 105.0, 120.0, 140.0})
    sizes.push_back({width, width * 320 / 1400});
  for (const Size size : sizes) {
    for (const double margin : {1.0, 1.5}) {
      for (const double radius : {0.0, 3.0}) {
        for (const auto finish :
             {StickerCutLayer::MarginFinish::asOffset, StickerCutLayer::MarginFinish::smoothed}) {
          StickerCutLayer layer;
          layer.kind = StickerCutLayer::Kind::imageTrace;
          layer.path = artwork;
          layer.cutMarginMM = margin;
          layer.cornerRadiusMM = radius;
          const CutPath cut = layer.resolvedPath(size, finish);
          const testing::CutClearance clearance = testing::measureCutClearance(artwork, cut, size);
          const std::string where =
              std::to_string(size.width) + " mm wide, margin " + std::to_string(margin) +
              ", radius " + std::to_string(radius) +
              (finish == StickerCutLayer::MarginFinish::smoothed ? ", smoothed" : "");
          EXPECT_FALSE(clearance.crossesItself || clearance.entersArtwork ||
                       clearance.artworkOutside)
              << where << ": " << clearance.describe();
          EXPECT_GE(clearance.nearest, margin - kAllowedShortfall) << where;
          // Curves are held apart as closely as they are followed.
          EXPECT_GE(clearance.ringsApart, kKnifeSeparation - 0.005)
              << where << ": " << clearance.describe();
        }
      }
    }
  }
}

// A capital W of a bold sans face (DejaVu Sans Bold), `height` millimetres tall with its top
// left corner at (left, top): the tops of its three strokes lie on one line, and the notches
// between them are sharp enough that a margin of a few millimetres fills them with mitres
// reaching above that line.
Ring boldW(double height, double left, double top) {
  // In font units, y running down from the top of the strokes.
  const Ring glyph{{61, 0},      {430, 0},    {688, 1085}, {944, 0},     {1315, 0},
                   {1571, 1085}, {1829, 0},   {2195, 0},   {1843, 1493}, {1399, 1493},
                   {1128, 358},  {860, 1493}, {416, 1493}};
  const double scale = height / 1493;
  Ring ring;
  for (const Point& p : glyph) ring.push_back({left + (p.x - 61) * scale, top + p.y * scale});
  return ring;
}

TEST(CutPathClearance, TwoLettersCutAsOneFreeNoScrapOfBacking) {
  // Two W's side by side, grown into one another: one cut goes round both, and nothing else
  // is cut, offset or baked. Where their mitres came near each other the union could part a
  // mitre off as a triangle of blank backing of its own, its base cut twice.
  struct Case {
    double height;
    double apart;  // between the letters' ink
    double margin;
  };
  const std::vector<Case> cases{{8, 1.4, 2.9}, {10, 1.0, 3.3}, {10, 1.2, 2.9}, {20, 1.2, 3.0}};
  for (const Case& c : cases) {
    const double width = boldW(c.height, 0, 0)[7].x;
    const double edge = 4 * c.margin + 1;  // room for the mitres round the letters
    const Size size{2 * edge + 2 * width + c.apart, 2 * edge + c.height};
    const CutPath artwork = pathInBox(
        {boldW(c.height, edge, edge), boldW(c.height, edge + width + c.apart, edge)}, size);
    for (const auto finish :
         {StickerCutLayer::MarginFinish::asOffset, StickerCutLayer::MarginFinish::smoothed}) {
      const std::string where =
          std::to_string(c.height) + " mm letters " + std::to_string(c.apart) +
          " mm apart, margin " + std::to_string(c.margin) +
          (finish == StickerCutLayer::MarginFinish::smoothed ? ", baked" : "");
      StickerCutLayer layer;
      layer.kind = StickerCutLayer::Kind::imageTrace;
      layer.path = artwork;
      layer.cutMarginMM = c.margin;
      const CutPath cut = layer.resolvedPath(size, finish);
      EXPECT_EQ(cut.subpaths.size(), 1u) << where;
      const testing::CutClearance clearance = testing::measureCutClearance(artwork, cut, size);
      EXPECT_FALSE(clearance.crossesItself || clearance.entersArtwork || clearance.artworkOutside)
          << where << ": " << clearance.describe();
      EXPECT_GE(clearance.nearest, c.margin - kAllowedShortfall) << where;
    }
  }
}

TEST(CutPathClearance, ACornerRoundedAcrossAThinStrokeGrowsNoSpike) {
  // The end of a comb: a bar 0.6 mm high with two strokes 0.3 mm wide rising from it, 0.55 mm
  // apart. The bar's outer corner rounded by 2 mm takes its arc across the first stroke
  // above the bay beside it, so the rounded outline crosses itself, and the loop it closes
  // there runs the other way round: grown, it would turn inside out into a spike.
  const Ring comb{{10, 5},    {10.3, 5},     {10.3, 13.4}, {10.85, 13.4}, {10.85, 5},
                  {11.15, 5}, {11.15, 13.4}, {23, 13.4},   {23, 14},      {10, 14}};
  const Size size{33, 24};
  const CutPath artwork = pathInBox({comb}, size);
  const auto rounded = artwork.roundingCorners(2, size).subpaths.front().flattened(1e-5);
  ASSERT_TRUE(PolygonOffset::firstSelfIntersection(rounded));
  for (const double margin : {1.0, 3.0}) {
    for (const auto finish :
         {StickerCutLayer::MarginFinish::asOffset, StickerCutLayer::MarginFinish::smoothed}) {
      const std::string where =
          "margin " + std::to_string(margin) +
          (finish == StickerCutLayer::MarginFinish::smoothed ? ", baked" : "");
      StickerCutLayer layer;
      layer.kind = StickerCutLayer::Kind::imageTrace;
      layer.path = artwork;
      layer.cutMarginMM = margin;
      layer.cornerRadiusMM = 2;
      const CutPath cut = layer.resolvedPath(size, finish);
      const testing::CutClearance clearance = testing::measureCutClearance(artwork, cut, size);
      EXPECT_FALSE(clearance.crossesItself || clearance.entersArtwork || clearance.artworkOutside)
          << where << ": " << clearance.describe();
      EXPECT_GE(clearance.nearest, margin - kAllowedShortfall) << where;
      // Every corner of the comb is square, so even unrounded its mitred cut comes no
      // further out than the diagonal of the margin.
      EXPECT_LE(
          testing::farthestFrom(testing::detail::ringsInMillimetres(cut, size), {comb}, false),
          std::sqrt(2) * margin + kAllowedShortfall)
          << where;
    }
  }
}

TEST(CutPathClearance, SoundOutlinesKeepTheJoinedRingTheyHad) {
  // The joined and thinned ring of a plain outline is already sound: nothing replaces it.
  const Ring circle = testing::circlePoints({30, 30}, 25, 600);
  const Ring grown = PolygonOffset::offset(circle, 1.5);
  ASSERT_FALSE(grown.empty());
  EXPECT_LT(grown.size(), circle.size());  // thinned, so not the exact offset
  EXPECT_TRUE(PolygonOffset::keepsClearance(grown, circle, 1.5));
  const Ring square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(PolygonOffset::offset(square, 2), (Ring{{-2, -2}, {12, -2}, {12, 12}, {-2, 12}}));
}

TEST(CutPathClearance, ClearanceTestRefusesRingsThatCutIn) {
  const Ring square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case {
    std::string name;
    Ring grown;
    bool keeps;
  };
  const std::vector<Case> cases{
      {"exact", {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}, true},
      {"too close", {{-1, -1}, {11, -1}, {11, 11}, {-0.9, 11}}, false},
      {"a vertex inside", {{-1, -1}, {11, -1}, {5, 5}, {11, 11}, {-1, 11}}, false},
      {"a chord across a corner", {{-1, -1}, {11, -1}, {11, 9}, {9, 11}, {-1, 11}}, false},
      {"crossing itself", {{-1, -1}, {11, -1}, {-1, 11}, {11, 11}}, false},
      {"not round it", {{20, 20}, {30, 20}, {30, 30}, {20, 30}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PolygonOffset::keepsClearance(c.grown, square, 1), c.keeps) << c.name;
  }
}

TEST(CutPathClearance, AUnitedOutlineRoundAClosedPieceIsClosedWhicheverPieceComesFirst) {
  // An open stroke just beside a closed square, grown into one outline.
  const Subpath stroke = Subpath::fromPoints({{0.525, 0.1}, {0.7, 0.3}, {0.525, 0.5}}, false);
  const Subpath square =
      Subpath::fromPoints({{0.1, 0.1}, {0.5, 0.1}, {0.5, 0.5}, {0.1, 0.5}}, true);
  for (const CutPath& artwork : {CutPath{{stroke, square}}, CutPath{{square, stroke}}}) {
    const auto cut = artwork.offset(1.5, {40, 40});
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->subpaths.size(), 1u);
    EXPECT_TRUE(cut->subpaths[0].isClosed)
        << "open stroke listed " << (artwork.subpaths[0].isClosed ? "second" : "first");
  }
}

TEST(CutPathClearance, AZeroWidthNeedleIsCutBeyondItsTipWhicheverWayItPoints) {
  // A 10 mm square with a 5 mm needle out of the middle of one side and back, d = 1.
  struct Case {
    std::string name;
    Ring ring;
    Point tip;
  };
  const std::vector<Case> cases{
      {"down", {{0, 10}, {5, 10}, {5, 15}, {5, 10}, {10, 10}, {10, 0}, {0, 0}}, {5, 15}},
      {"up", {{0, 0}, {5, 0}, {5, -5}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, {5, -5}},
      {"right", {{10, 0}, {10, 5}, {15, 5}, {10, 5}, {10, 10}, {0, 10}, {0, 0}}, {15, 5}},
      {"left", {{0, 0}, {0, 5}, {-5, 5}, {0, 5}, {0, 10}, {10, 10}, {10, 0}}, {-5, 5}},
      // Back from the tip a grid step off the way out, as the flattening of a traced outline
      // leaves a needle, and on round a corner.
      {"aslant",
       {{0, 10}, {4, 10}, {6, 15}, {5.6, 14.00001}, {7, 11}, {10, 10}, {10, 0}, {0, 0}},
       {6, 15}},
  };
  const auto reach = [](const Ring& grown, const Case& c) {
    double furthest = -1;
    const Point out = c.tip - Point{5, 5};
    for (const Point& p : grown) furthest = std::max(furthest, dot(p - c.tip, out / length(out)));
    return furthest;
  };
  for (const Case& c : cases) {
    const Ring grown = PolygonOffset::offset(c.ring, 1);
    ASSERT_GE(grown.size(), 3u) << c.name;
    // The join is pulled back beyond the tip, never short of it.
    EXPECT_GE(reach(grown, c), 1 - kAllowedShortfall) << c.name;
    EXPECT_TRUE(PolygonOffset::keepsClearance(grown, c.ring, 1)) << c.name;
    // So is the exact growth the offset falls back on.
    const std::vector<Ring> exact = PolygonClipping::offsetOutlines(c.ring, 1);
    ASSERT_FALSE(exact.empty()) << c.name;
    EXPECT_GE(reach(exact.front(), c), 1 - kAllowedShortfall) << c.name;
  }
}

TEST(CutPathClearance, TheExactGrowthOfAnOutlineThatCrossesItselfGoesRoundEveryLoop) {
  // The figure eight again with a stem run out and back along itself from its right edge,
  // bent at the end: the stem encloses nothing, but the cut goes round it all the same.
  const Ring stemmed{{1, 3}, {15, 10}, {15, 0}, {15, -6}, {17, -8}, {15, -6}, {15, 0}, {1, 7}};
  for (const Ring& ring : {figureEight(), stemmed}) {
    const std::string name = ring.size() == 4 ? "figure eight" : "stemmed figure eight";
    const std::vector<std::pair<std::string, std::vector<Ring>>> growths{
        {"mitred", PolygonClipping::offsetOutlines(ring, 1)},
        {"round", PolygonClipping::roundOffsetOutlines(ring, 1, 0.002)},
    };
    for (const auto& [join, grown] : growths) {
      ASSERT_EQ(grown.size(), 1u) << name << ", " << join;
      EXPECT_TRUE(PolygonOffset::keepsClearance(grown.front(), ring, 1)) << name << ", " << join;
    }
  }
}

TEST(CutPathClearance, AUnionLeavesOutSpecksThatHoldNoPiece) {
  // Two overlapping rings, the second touching itself at a point so that it closes a
  // triangle beside its outline, 0.2 x 0.02 mm or as large as a mitre of a 3 mm margin;
  // each ring grown round a piece inside it. Cut round, the triangle would only free a scrap
  // of blank backing.
  const Ring first = rectangle(0, 0, 10, 10);
  const std::vector<Ring> pieces{rectangle(1, 1, 8, 8), rectangle(9, 1, 10, 8)};
  for (const Point triangle : {Point{0.2, 0.02}, Point{2, 3}}) {
    const Ring second{{8, 0},
                      {20, 0},
                      {20, 10},
                      {14, 10},
                      {14 + triangle.x, 10 + triangle.y},
                      {14, 10 + triangle.y},
                      {14, 10},
                      {8, 10}};
    const std::vector<UnitedRing> united = unitingOverlaps({first, second}, pieces);
    ASSERT_EQ(united.size(), 1u) << triangle.x;
    EXPECT_EQ(united[0].members, (std::vector<std::size_t>{0, 1})) << triangle.x;
  }
  const Ring second{{8, 0}, {20, 0}, {20, 10}, {8, 10}};
  // A small piece of its own, in its own small ring, is still cut.
  const Ring dot = rectangle(30, 30, 0.3, 0.3);
  const std::vector<UnitedRing> withDot = unitingOverlaps(
      {first, second, rectangle(29.5, 29.5, 1.3, 1.3)}, {pieces[0], pieces[1], dot});
  EXPECT_EQ(withDot.size(), 2u);
}

TEST(CutPathClearance, SmoothingAGrownCutLeavesStraightWhatWouldCrossIt) {
  // A sliver of a cut: a straight bottom edge, and over it an arc whose corners lie 0.015 mm
  // above the edge while its curve between the middle two dips 0.01 mm below it.
  Ring sliver{{-3, 0}, {3, 0}, {3, 0.66}};
  for (const double x : {2.5, 1.5, 0.5, -0.5, -1.5, -2.5}) {
    sliver.push_back({x, 5 - 0.01 - std::sqrt(25 - x * x)});
  }
  sliver.push_back({-3, 0.66});
  const Size size{1, 1};
  const CutPath cut = pathInBox({sliver}, size);
  const auto crosses = [](const CutPath& path) {
    return PolygonOffset::firstSelfIntersection(path.subpaths.front().flattened(1e-5)).has_value();
  };
  ASSERT_TRUE(crosses(cut.smoothed()));
  const CutPath farArtwork = pathInBox({rectangle(20, 20, 1, 1)}, size);
  const CutPath kept = cut.smoothedKeepingClearOf(farArtwork, 1, size);
  EXPECT_FALSE(crosses(kept));
  // Only the curve that crossed went straight; the rest stay curves.
  std::size_t curved = 0;
  for (std::size_t i = 0; i < kept.subpaths.front().segmentCount(); ++i) {
    if (!kept.subpaths.front().segment(i).isStraight) ++curved;
  }
  EXPECT_GE(curved, 3u);
}

TEST(CutPathClearance, SmoothingGrownCutsLeavesStraightWhereTwoWouldComeNearer) {
  // Two 20 mm squares a hair more than twice the margin and the knife's separation apart:
  // their rounded cuts face each other along straight edges 0.005 or 0.01 mm further apart
  // than the knife keeps cuts, which smooth curves bulge across.
  for (const double hair : {0.005, 0.01}) {
    const double gap = 3 + kKnifeSeparation + hair;
    const Size size{50 + gap, 30};
    StickerCutLayer layer;
    layer.kind = StickerCutLayer::Kind::imageTrace;
    layer.path = pathInBox({rectangle(5, 5, 20, 20), rectangle(25 + gap, 5, 20, 20)}, size);
    layer.cutMarginMM = 1.5;
    layer.cornerRadiusMM = 3;
    const CutPath baked = layer.resolvedPath(size, StickerCutLayer::MarginFinish::smoothed);
    ASSERT_EQ(baked.subpaths.size(), 2u) << hair;
    const testing::CutClearance clearance = testing::measureCutClearance(layer.path, baked, size);
    EXPECT_FALSE(clearance.crossesItself || clearance.entersArtwork || clearance.artworkOutside)
        << hair << ": " << clearance.describe();
    EXPECT_GE(clearance.nearest, 1.5 - kAllowedShortfall) << hair;
    EXPECT_GE(clearance.ringsApart, kKnifeSeparation - 0.005)
        << hair << ": " << clearance.describe();
  }
}

}  // namespace
}  // namespace glimra
