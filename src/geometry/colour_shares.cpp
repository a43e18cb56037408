/*
 * Counts colours in a 3-D OpenCV histogram, scales the counts to shares and, for the spread form,
 * sums each bin with its neighbours; both vectors are indexed by `binOf`.
 */
#include "geometry/colour_shares.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace glimra::ColourShares {

// With 8 levels, (255, 0, 32) falls in levels 7, 0 and 1, so bin (7 * 8 + 0) * 8 + 1 = 449.
int binOf(const cv::Vec3b& colour, int levels) {
  return ((colour[0] * levels / 256) * levels + colour[1] * levels / 256) * levels +
         colour[2] * levels / 256;
}

std::vector<double> of(const cv::Mat& photo, const cv::Mat& where, int levels) {
  const int channels[] = {0, 1, 2};
  const int sizes[] = {levels, levels, levels};
  // The upper bound is exclusive: 256 keeps the value 255 in the last bin.
  const float range[] = {0, 256};
  const float* ranges[] = {range, range, range};
  cv::Mat counts;
  cv::calcHist(&photo, 1, channels, where, counts, 3, sizes, ranges);
  const double total = cv::sum(counts)[0];
  // The iterator runs through the last dimension, red, fastest, which matches `binOf`.
  std::vector<double> shares(counts.begin<float>(), counts.end<float>());
  // When nothing is counted, the shares stay zero instead of being divided by zero.
  if (total > 0) {
    for (double& share : shares) share /= total;
  }
  return shares;
}

std::vector<double> spreadOf(const cv::Mat& photo, const cv::Mat& where, int levels) {
  const std::vector<double> counts = of(photo, where, levels);
  std::vector<double> spread(counts.size(), 0);
  const auto near = [levels](int level) {
    return std::pair{std::max(0, level - 1), std::min(levels - 1, level + 1)};
  };
  for (int b = 0; b < levels; ++b) {
    for (int g = 0; g < levels; ++g) {
      for (int r = 0; r < levels; ++r) {
        double sum = 0;
        const auto [b0, b1] = near(b);
        const auto [g0, g1] = near(g);
        const auto [r0, r1] = near(r);
        for (int nb = b0; nb <= b1; ++nb)
          for (int ng = g0; ng <= g1; ++ng)
            for (int nr = r0; nr <= r1; ++nr) sum += counts[(nb * levels + ng) * levels + nr];
        // Neighbourhoods overlap, so one share counts in up to 27 bins and the result can sum to
        // more than 1.
        spread[(b * levels + g) * levels + r] = sum;
      }
    }
  }
  return spread;
}

}  // namespace glimra::ColourShares
