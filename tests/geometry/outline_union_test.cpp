#include "geometry/outline_union.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/gap_bridging.h"
#include "geometry/outline_raster.h"
#include "support/geometry_test_support.h"

namespace glimra {
namespace {

using testing::circlePoints;
using testing::polygonPath;

CutPath circle(Point centre, double radius) {
  return polygonPath(circlePoints(centre, radius, 180));
}

CutPath square(Point low, Point high) {
  return polygonPath({low, {high.x, low.y}, high, {low.x, high.y}});
}

// The filled areas of paths on a fixed raster of the box from -0.1 to 1.1.
cv::Mat filled(const std::vector<CutPath>& paths) {
  return fillOutlineRaster(paths, RasterLayout{600, 600, {-0.1, -0.1}, {1.2, 1.2}}) >= 128;
}

// Intersection over union of the filled areas.
double overlap(const std::vector<CutPath>& a, const std::vector<CutPath>& b) {
  const cv::Mat fa = filled(a);
  const cv::Mat fb = filled(b);
  return double(cv::countNonZero(fa & fb)) / cv::countNonZero(fa | fb);
}

// The share of `part`'s filled area that `whole` covers.
double coverage(const CutPath& whole, const CutPath& part) {
  const cv::Mat fp = filled({part});
  return double(cv::countNonZero(filled({whole}) & fp)) / cv::countNonZero(fp);
}

TEST(OutlineRaster, LayoutCoversTheUnitBoxAndEveryHandleWithAMarginAtTheBoxAspect) {
  const auto unit = rasterLayout({circle({0.5, 0.5}, 0.4)}, 100, 100, 3072);
  ASSERT_TRUE(unit);
  EXPECT_EQ(unit->pixelWidth, 3195);
  EXPECT_EQ(unit->pixelHeight, 3195);
  EXPECT_DOUBLE_EQ(unit->origin.x, -0.02);
  EXPECT_DOUBLE_EQ(unit->extent.height, 1.04);

  const auto wide = rasterLayout({circle({0.5, 0.5}, 0.4)}, 0.5, 0.25, 3072);  // sizes below 1
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->pixelWidth, 3195);
  EXPECT_EQ(wide->pixelHeight, 3195);
  const auto twoByOne = rasterLayout({circle({0.5, 0.5}, 0.4)}, 200, 100, 3072);
  ASSERT_TRUE(twoByOne);
  EXPECT_EQ(twoByOne->pixelHeight, 1597);

  // A handle far out grows the region, but the raster stops at 6144 pixels.
  CutPath reaching = circle({0.5, 0.5}, 0.4);
  reaching.subpaths[0].nodes[0].outHandle = Point{40, 0.5};
  const auto far = rasterLayout({reaching}, 100, 100, 3072);
  ASSERT_TRUE(far);
  EXPECT_EQ(far->pixelWidth, 6144);
  EXPECT_EQ(far->pixelHeight, 3195);
  EXPECT_NEAR(far->origin.x + far->extent.width, 40 + 0.02 * 40, 1e-9);

  EXPECT_EQ(pixelScale(1, 5000, 3072), (PixelSize{2, 3072}));
  EXPECT_FALSE(rasterLayout({CutPath{}}, 100, 100, 3072));
  EXPECT_FALSE(rasterLayout({square({0, 0}, {std::nan(""), 1})}, 100, 100, 3072));
  EXPECT_FALSE(rasterLayout({circle({0.5, 0.5}, 0.4)}, INFINITY, 100, 3072));
}

TEST(OutlineRaster, FillsSubpathsOneByOneSoHolesAndOverlapsMerge) {
  const CutPath ring{{circle({0.5, 0.5}, 0.4).subpaths[0], circle({0.5, 0.5}, 0.2).subpaths[0]}};
  EXPECT_GT(overlap({ring}, {circle({0.5, 0.5}, 0.4)}), 0.99);
  // The top of the box is the top of the raster.
  const cv::Mat top = filled({square({0, 0}, {1, 0.25})});
  EXPECT_GT(cv::countNonZero(top.rowRange(60, 100)), 0);
  EXPECT_EQ(cv::countNonZero(top.rowRange(300, 600)), 0);
}

TEST(OutlineUnion, RefusesWhatItCannotRasteriseAndSurvivesAbsurdInput) {
  EXPECT_FALSE(traceOutline({}, 1, 1, 0));
  EXPECT_FALSE(traceOutline({CutPath{}, CutPath{{Subpath{}}}}, 1, 1, 0.045));
  EXPECT_FALSE(traceOutline({circle({0.5, 0.5}, 0.4)}, 1, 1, std::nan("")));
  EXPECT_FALSE(traceOutline({square({0, 0}, {INFINITY, 1})}, 1, 1, 0));
  // Coordinates and factors far beyond any real layout still give an answer, on a raster
  // of bounded size and in bounded time.
  EXPECT_TRUE(traceOutline({square({0, 0}, {1e300, 1})}, 1e300, 1e-300, 0.045));
  EXPECT_TRUE(traceOutline({circle({0.3, 0.3}, 0.1), circle({0.7, 0.7}, 0.1)}, 1, 1, 1e9));
}

TEST(OutlineUnion, NothingTracedGivesTheWholeRasterRegion) {
  const auto traced = traceOutline({polygonPath({{0.2, 0.2}, {0.8, 0.2}})}, 1, 1, 0);
  ASSERT_TRUE(traced);
  EXPECT_GT(overlap({*traced}, {square({-0.02, -0.02}, {1.02, 1.02})}), 0.995);
}

struct UnionCase {
  const char* name;
  std::vector<CutPath> paths;
  double factor;
  std::vector<CutPath> expected;
  std::size_t subpaths;
};

TEST(OutlineUnion, TracesTheUnionOfThePaths) {
  const double k = 0.55228 * 0.3;
  const CutPath bezierCircle{{Subpath{{{{0.8, 0.5}, Point{0.8, 0.5 - k}, Point{0.8, 0.5 + k}},
                                       {{0.5, 0.8}, Point{0.5 + k, 0.8}, Point{0.5 - k, 0.8}},
                                       {{0.2, 0.5}, Point{0.2, 0.5 + k}, Point{0.2, 0.5 - k}},
                                       {{0.5, 0.2}, Point{0.5 - k, 0.2}, Point{0.5 + k, 0.2}}},
                                      true}}};
  const CutPath ring{{circle({0.5, 0.5}, 0.4).subpaths[0], circle({0.5, 0.5}, 0.25).subpaths[0]}};
  // Side by side at the same height the shared rows fill across: the convex hull.
  const CutPath stadium = polygonPath([] {
    std::vector<Point> points;
    for (const Point p : circlePoints({0, 0}, 0.15, 360)) {
      points.push_back({p.x + (p.x >= 0 ? 0.8 : 0.2), 0.5 + p.y});
    }
    return points;
  }());
  const std::vector<UnionCase> cases = {
      {"rectangle", {square({0, 0}, {1, 1})}, 0, {square({0, 0}, {1, 1})}, 1},
      {"bezier circle", {bezierCircle}, 0, {circle({0.5, 0.5}, 0.3)}, 1},
      {"two circles apart",
       {circle({0.25, 0.5}, 0.15), circle({0.75, 0.5}, 0.2)},
       0,
       {circle({0.25, 0.5}, 0.15), circle({0.75, 0.5}, 0.2)},
       2},
      {"overlapping circles",
       {circle({0.4, 0.5}, 0.2), circle({0.6, 0.5}, 0.2)},
       0,
       {circle({0.4, 0.5}, 0.2), circle({0.6, 0.5}, 0.2)},
       1},
      {"ring", {ring}, 0, {circle({0.5, 0.5}, 0.4)}, 1},
      {"ring merged", {ring}, 0.045, {circle({0.5, 0.5}, 0.4)}, 1},
      {"side by side", {circle({0.2, 0.5}, 0.15), circle({0.8, 0.5}, 0.15)}, 0.045, {stadium}, 1},
  };
  for (const UnionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto traced = traceOutline(c.paths, 1, 1, c.factor);
    ASSERT_TRUE(traced);
    EXPECT_EQ(traced->subpaths.size(), c.subpaths);
    EXPECT_GT(overlap({*traced}, c.expected), 0.98);
  }
  // Separate regions come largest first.
  const auto two = traceOutline(cases[2].paths, 1, 1, 0);
  EXPECT_GT(coverage(CutPath{{two->subpaths[0]}}, circle({0.75, 0.5}, 0.2)), 0.98);
}

TEST(OutlineUnion, DiagonalCirclesJoinOnlyWithinTheBridgingReach) {
  // No shared row or column. The reach is 0.7 x 0.045 of the raster side, about 0.03 of
  // the box, so a gap of 0.02 in both directions joins and one of 0.2 does not.
  const CutPath big = circle({0.3, 0.3}, 0.2);
  const CutPath nearSmall = circle({0.62, 0.62}, 0.1);
  const auto joined = traceOutline({big, nearSmall}, 1, 1, 0.045);
  ASSERT_TRUE(joined);
  ASSERT_EQ(joined->subpaths.size(), 1U);
  EXPECT_GT(coverage(*joined, big), 0.99);
  EXPECT_GT(coverage(*joined, nearSmall), 0.99);

  const CutPath farSmall = circle({0.8, 0.8}, 0.1);
  const auto apart = traceOutline({farSmall, big}, 1, 1, 0.045);
  ASSERT_TRUE(apart);
  ASSERT_EQ(apart->subpaths.size(), 1U);
  EXPECT_GT(coverage(*apart, big), 0.99);
  EXPECT_LT(coverage(*apart, farSmall), 0.01);
}

TEST(OutlineUnion, SpecksDoNotPullTheMergedOutline) {
  // Traced artwork often brings a few specks of a pixel or two far from the subject; as
  // row and column spans they would stretch the outline out to them.
  const CutPath blob = testing::tracedPath(400);
  std::vector<CutPath> withSpecks = {blob};
  for (const Point p : {Point{0.02, 0.02}, Point{0.97, 0.1}, Point{0.5, 0.985}}) {
    withSpecks.push_back(square(p, p + Point{0.0008, 0.0008}));
  }
  const auto clean = traceOutline({blob}, 1, 1, 0.045);
  const auto specked = traceOutline(withSpecks, 1, 1, 0.045);
  ASSERT_TRUE(clean && specked);
  EXPECT_GT(overlap({*specked}, {*clean}), 0.995);
  EXPECT_GT(coverage(*clean, blob), 0.99);
}

TEST(OutlineUnion, SmallRegionsAreDroppedRelativeToTheLargest) {
  cv::Mat raster(100, 100, CV_8UC1, cv::Scalar(0));
  raster(cv::Rect(10, 10, 50, 50)).setTo(255);  // 2500 pixels
  raster(cv::Rect(80, 80, 2, 1)).setTo(200);    // 2: below 1/1000
  raster(cv::Rect(70, 10, 1, 3)).setTo(255);    // 3: kept
  raster(cv::Rect(90, 10, 5, 5)).setTo(100);    // below the threshold byte: not a region
  const cv::Mat kept = dropSmallRegions(raster, 0.001);
  EXPECT_EQ(cv::countNonZero(kept), 2503);
  EXPECT_EQ(kept.at<std::uint8_t>(80, 80), 0);
}

TEST(OutlineUnion, LargestSubpathByAnchorAreaFirstOfEqualOnes) {
  const CutPath first = square({0, 0}, {0.5, 0.5});
  const CutPath same = square({0.5, 0.5}, {1, 1});
  CutPath curved = square({0, 0}, {0.4, 0.4});  // handles far out do not count
  curved.subpaths[0].nodes[0].outHandle = Point{5, 5};
  const CutPath path{{curved.subpaths[0], first.subpaths[0], same.subpaths[0]}};
  EXPECT_EQ(largestSubpath(path), first);
  EXPECT_EQ(largestSubpath(curved), curved);
}

}  // namespace
}  // namespace glimra
