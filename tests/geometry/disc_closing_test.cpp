#include "geometry/disc_closing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace glimra {
namespace {

// Definition by brute force: offsets within the disc, pixels beyond the edge left out.
cv::Mat referenceMorphology(const cv::Mat& raster, double radius, bool dilate) {
  const int reach = static_cast<int>(radius) + 1;
  cv::Mat out(raster.size(), CV_8UC1);
  for (int y = 0; y < raster.rows; ++y) {
    for (int x = 0; x < raster.cols; ++x) {
      bool hit = !dilate;
      for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
          if (dx * dx + dy * dy > radius * radius) continue;
          const int sx = x + dx;
          const int sy = y + dy;
          if (sx < 0 || sy < 0 || sx >= raster.cols || sy >= raster.rows) continue;
          const bool set = raster.at<std::uint8_t>(sy, sx) >= 128;
          if (dilate && set) hit = true;
          if (!dilate && !set) hit = false;
        }
      }
      out.at<std::uint8_t>(y, x) = hit ? 255 : 0;
    }
  }
  return out;
}

// Blobs and noise, with grey values on both sides of the threshold.
cv::Mat randomRaster(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  cv::Mat raster(height, width, CV_8UC1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool blob = (x / 7 + y / 5) % 3 == 0;
      raster.at<std::uint8_t>(y, x) =
          static_cast<std::uint8_t>(blob ? std::max(byte(random), 100) : byte(random) / 4 * 3);
    }
  }
  return raster;
}

bool sameMask(const cv::Mat& a, const cv::Mat& b) {
  return cv::countNonZero(a != b) == 0;
}

TEST(DiscClosing, DilationAndErosionMatchTheDiscDefinitionUpToTheEdges) {
  // Integral radii (whose disc rim lands on pixels), fractional ones, and one wider than
  // the raster, which on this noise is past the point where runs give way to distances.
  for (const double radius : {1.0, 1.5, 2.0, 3.7, 5.0, 17.25, 60.0}) {
    for (const unsigned seed : {1U, 2U}) {
      SCOPED_TRACE(testing::Message() << "radius " << radius << " seed " << seed);
      const cv::Mat raster = randomRaster(41, 29, seed);
      EXPECT_TRUE(
          sameMask(dilateWithDisc(raster, radius), referenceMorphology(raster, radius, true)));
      EXPECT_TRUE(
          sameMask(erodeWithDisc(raster, radius), referenceMorphology(raster, radius, false)));
    }
  }
}

TEST(DiscClosing, ClosingFillsNarrowGapsKeepsWideOnesAndIgnoresSmallRadii) {
  cv::Mat raster(40, 60, CV_8UC1, cv::Scalar(0));
  raster(cv::Rect(5, 10, 10, 20)).setTo(255);
  raster(cv::Rect(19, 10, 10, 20)).setTo(255);  // 4 px gap
  raster(cv::Rect(45, 10, 10, 20)).setTo(255);  // 16 px gap
  const cv::Mat closed = closeWithDisc(raster, 3);
  EXPECT_EQ(closed.at<std::uint8_t>(20, 16), 255);
  EXPECT_EQ(closed.at<std::uint8_t>(20, 36), 0);
  // Outer corners of a rectangle survive a closing; nothing appears beyond the shapes.
  EXPECT_EQ(closed.at<std::uint8_t>(10, 5), 255);
  EXPECT_EQ(closed.at<std::uint8_t>(9, 20), 0);
  EXPECT_TRUE(sameMask(closeWithDisc(raster, 0.9), raster));
  EXPECT_TRUE(sameMask(closeWithDisc(raster, std::nan("")), raster));
}

}  // namespace
}  // namespace glimra
