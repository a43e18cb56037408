#include "geometry/gap_bridging.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "geometry/disc_closing.h"

namespace glimra {
namespace {

constexpr double kSpeckFraction = 0.001;

struct Span {
  int first = 0;
  int last = 0;  // inclusive
};

using Spans = std::vector<std::optional<Span>>;

// The outermost set pixels of every row (or, transposed, every column).
void outermostSetPixels(const cv::Mat& binary, Spans& rows, Spans& columns) {
  rows.assign(static_cast<std::size_t>(binary.rows), std::nullopt);
  columns.assign(static_cast<std::size_t>(binary.cols), std::nullopt);
  for (int y = 0; y < binary.rows; ++y) {
    const std::uint8_t* row = binary.ptr<std::uint8_t>(y);
    for (int x = 0; x < binary.cols; ++x) {
      if (row[x] == 0) continue;
      auto& r = rows[static_cast<std::size_t>(y)];
      r = r ? Span{r->first, x} : Span{x, x};
      auto& c = columns[static_cast<std::size_t>(x)];
      c = c ? Span{c->first, y} : Span{y, y};
    }
  }
}

// Empty lines between the first and the last set line take the joined span of the set
// lines within `reach`; set lines keep their own.
Spans bridgedSpans(const Spans& lines, int reach) {
  Spans result = lines;
  const auto first =
      std::find_if(lines.begin(), lines.end(), [](auto& s) { return s.has_value(); });
  if (first == lines.end()) return result;
  const auto lastIt =
      std::find_if(lines.rbegin(), lines.rend(), [](auto& s) { return s.has_value(); });
  const int begin = static_cast<int>(first - lines.begin());
  const int end = static_cast<int>(lines.rend() - lastIt);  // one past the last set line
  const int count = static_cast<int>(lines.size());
  for (int k = begin; k < end; ++k) {
    if (lines[static_cast<std::size_t>(k)]) continue;
    std::optional<Span> joined;
    for (int j = std::max(0, k - reach); j <= std::min(count - 1, k + reach); ++j) {
      const auto& s = lines[static_cast<std::size_t>(j)];
      if (!s) continue;
      joined =
          joined ? Span{std::min(joined->first, s->first), std::max(joined->last, s->last)} : *s;
    }
    result[static_cast<std::size_t>(k)] = joined;
  }
  return result;
}

}  // namespace

cv::Mat dropSmallRegions(const cv::Mat& raster, double fraction) {
  cv::Mat binary = raster >= 128;
  cv::Mat labels;
  cv::Mat stats;
  cv::Mat centroids;
  const int count = cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8, CV_32S);
  if (count <= 2) return binary;  // background and at most one region
  int largest = 0;
  for (int i = 1; i < count; ++i) largest = std::max(largest, stats.at<int>(i, cv::CC_STAT_AREA));
  std::vector<std::uint8_t> keep(static_cast<std::size_t>(count), 0);
  for (int i = 1; i < count; ++i) {
    keep[static_cast<std::size_t>(i)] = stats.at<int>(i, cv::CC_STAT_AREA) >= fraction * largest;
  }
  for (int y = 0; y < binary.rows; ++y) {
    std::uint8_t* row = binary.ptr<std::uint8_t>(y);
    const int* label = labels.ptr<int>(y);
    for (int x = 0; x < binary.cols; ++x) {
      if (row[x] != 0 && !keep[static_cast<std::size_t>(label[x])]) row[x] = 0;
    }
  }
  return binary;
}

cv::Mat bridgeGaps(const cv::Mat& raster, double distance) {
  if (raster.cols <= 1 || raster.rows <= 1) return raster.clone();
  const cv::Mat binary = dropSmallRegions(raster, kSpeckFraction);
  Spans rows;
  Spans columns;
  outermostSetPixels(binary, rows, columns);
  if (std::none_of(rows.begin(), rows.end(), [](auto& s) { return s.has_value(); })) {
    return raster.clone();
  }

  const int longest = std::max(raster.cols, raster.rows);
  const double rounded = std::round(0.7 * distance);
  const int reach = !(rounded < longest) ? longest : rounded < 3 ? 2 : static_cast<int>(rounded);
  const Spans bridgedRows = bridgedSpans(rows, reach);
  const Spans bridgedColumns = bridgedSpans(columns, reach);

  cv::Mat filled(raster.size(), CV_8UC1, cv::Scalar(0));
  for (int y = 0; y < filled.rows; ++y) {
    if (const auto& s = bridgedRows[static_cast<std::size_t>(y)]) {
      std::memset(filled.ptr<std::uint8_t>(y) + s->first, 255,
                  static_cast<std::size_t>(s->last - s->first + 1));
    }
  }
  for (int x = 0; x < filled.cols; ++x) {
    if (const auto& s = bridgedColumns[static_cast<std::size_t>(x)]) {
      for (int y = s->first; y <= s->last; ++y) filled.at<std::uint8_t>(y, x) = 255;
    }
  }
  return closeWithDisc(filled, std::max(1.0, 0.12 * distance));
}

}  // namespace glimra
