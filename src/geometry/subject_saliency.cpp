/*
 * Scores pixels by how hard they are to reach from the photo's four edges. The photo is converted
 * to floating-point Lab, and for each edge the barrier distances of the three channels are added
 * into one map. A pixel then takes the second smallest of its four sums, and the finished map is
 * divided by its largest value.
 */
#include "geometry/subject_saliency.h"

#include <algorithm>
#include <array>
#include <limits>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace glimra::SubjectSaliency {
namespace {

enum class Side { top, bottom, left, right };
constexpr std::array kSides{Side::top, Side::bottom, Side::left, Side::right};

// Raster scans down and up again; three rounds settle nearly every path.
constexpr int kScanRounds = 3;

// A path's reach so far: the highest and lowest value met, and their spread.
struct Barrier {
  float high = 0;
  float low = 0;
  // The largest float marks a pixel that no path has reached yet; relax passes nothing on from
  // such a pixel.
  float spread = std::numeric_limits<float>::max();
};

cv::Mat sideMask(cv::Size size, Side side) {
  cv::Mat mask(size, CV_8UC1, cv::Scalar(0));
  switch (side) {
    case Side::top:
      mask.row(0).setTo(255);
      break;
    case Side::bottom:
      mask.row(size.height - 1).setTo(255);
      break;
    case Side::left:
      mask.col(0).setTo(255);
      break;
    case Side::right:
      mask.col(size.width - 1).setTo(255);
      break;
  }
  return mask;
}

// The minimum barrier distance of every pixel of `channel` (CV_32FC1) to the pixels of
// `seeds`, approximated by raster scans.
cv::Mat barrierDistance(const cv::Mat& channel, const cv::Mat& seeds) {
  const int rows = channel.rows;
  const int cols = channel.cols;
  std::vector<Barrier> reach(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
  const auto at = [&](int y, int x) -> Barrier& {
    return reach[static_cast<std::size_t>(y) * static_cast<std::size_t>(cols) +
                 static_cast<std::size_t>(x)];
  };
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      const float value = channel.at<float>(y, x);
      // Seeds start at spread 0, which no path can undercut, so they keep their own value
      // throughout.
      at(y, x) = seeds.at<uchar>(y, x) ? Barrier{value, value, 0} : Barrier{value, value};
    }
  }
  const auto relax = [&](int y, int x, const Barrier& neighbour) {
    if (neighbour.spread == std::numeric_limits<float>::max()) return;
    Barrier& here = at(y, x);
    const float value = channel.at<float>(y, x);
    const float high = std::max(neighbour.high, value);
    const float low = std::min(neighbour.low, value);
    // A neighbour's path spanning 20 to 50 that meets 60 here spans 20 to 60, a spread of 40, and
    // is taken only if that beats the present one. One path is kept per pixel, which is why the
    // result is approximate.
    if (high - low < here.spread) here = Barrier{high, low, high - low};
  };
  // Updates happen in place, so the first pass carries a path any distance down and right, the
  // second up and left; a path that doubles back needs further rounds.
  for (int round = 0; round < kScanRounds; ++round) {
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < cols; ++x) {
        if (y > 0) relax(y, x, at(y - 1, x));
        if (x > 0) relax(y, x, at(y, x - 1));
      }
    }
    for (int y = rows - 1; y >= 0; --y) {
      for (int x = cols - 1; x >= 0; --x) {
        if (y < rows - 1) relax(y, x, at(y + 1, x));
        if (x < cols - 1) relax(y, x, at(y, x + 1));
      }
    }
  }
  cv::Mat distance(channel.size(), CV_32FC1);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) distance.at<float>(y, x) = at(y, x).spread;
  }
  return distance;
}

}  // namespace

cv::Mat of(const cv::Mat& bgr) {
  cv::Mat lab;
  // For float input the Lab conversion expects channels from 0 to 1.
  bgr.convertTo(lab, CV_32FC3, 1.0 / 255);
  cv::cvtColor(lab, lab, cv::COLOR_BGR2Lab);
  std::vector<cv::Mat> channels;
  cv::split(lab, channels);
  std::array<cv::Mat, kSides.size()> distances;
  for (std::size_t i = 0; i < kSides.size(); ++i) {
    const cv::Mat seeds = sideMask(bgr.size(), kSides[i]);
    distances[i] = cv::Mat(bgr.size(), CV_32FC1, cv::Scalar(0));
    for (const cv::Mat& channel : channels) distances[i] += barrierDistance(channel, seeds);
  }
  cv::Mat saliency(bgr.size(), CV_32FC1);
  for (int y = 0; y < bgr.rows; ++y) {
    for (int x = 0; x < bgr.cols; ++x) {
      std::array<float, kSides.size()> toSides{};
      for (std::size_t i = 0; i < kSides.size(); ++i) toSides[i] = distances[i].at<float>(y, x);
      // Sums of 0, 30, 12 and 45 give 12, so a subject touching one edge still scores.
      std::nth_element(toSides.begin(), toSides.begin() + 1, toSides.end());
      saliency.at<float>(y, x) = toSides[1];
    }
  }
  double highest = 0;
  cv::minMaxLoc(saliency, nullptr, &highest);
  // A photo of one colour has only zeros and stays so, without a division by zero.
  if (highest > 0) saliency /= highest;
  return saliency;
}

}  // namespace glimra::SubjectSaliency
