/*
 * Shrinks a mask that is too large, traces its outer borders and turns their pixels into
 * unit-square points, which AutoTracer makes into one path under the given area limits. An empty
 * raster or one of another pixel type gives the unit rectangle before any tracing.
 */
#include "geometry/raster_outlines.h"

#include <algorithm>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "geometry/auto_tracer.h"

namespace glimra {
namespace {

cv::Mat analysedRaster(const cv::Mat& raster, int maximumDimension) {
  const int longest = std::max(raster.cols, raster.rows);
  if (maximumDimension <= 0 || longest <= maximumDimension) return raster;
  const double scale = static_cast<double>(maximumDimension) / longest;
  // A thin side can round to nothing: 4000 x 1 at a limit of 1000 scales to 0.25 rows, so each
  // side is held at 1 or more.
  const cv::Size size(std::max(1, cvRound(raster.cols * scale)),
                      std::max(1, cvRound(raster.rows * scale)));
  cv::Mat small;
  // Every nonzero value becomes 255 before averaging, so faint pixels weigh as much as full ones.
  // A lone one-pixel line shrunk fourfold averages about 64 and falls below the threshold of 128.
  cv::resize(raster != 0, small, size, 0, 0, cv::INTER_AREA);
  return small >= 128;
}

}  // namespace

CutPath traceRasterOutlines(const cv::Mat& raster, const OutlineSelection& selection) {
  if (raster.empty() || raster.type() != CV_8UC1) return CutPath::unitRectangle();
  const cv::Mat binary = analysedRaster(raster, selection.maximumDimension);
  std::vector<std::vector<cv::Point>> found;
  cv::findContours(binary, found, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
  if (found.empty()) return CutPath::unitRectangle();

  std::vector<TracedContour> contours;
  contours.reserve(found.size());
  for (const auto& pixels : found) {
    // Divided by the analysed size, not the raster's, so the points fill the same unit square
    // whether or not it was shrunk.
    contours.push_back(contourOfPixels(pixels, 0, binary.cols, binary.rows));
  }
  return AutoTracer::pathFromContours(std::move(contours), selection.minimumArea,
                                      selection.relativeArea);
}

TracedContour contourOfPixels(const std::vector<cv::Point>& pixels, int frame, double width,
                              double height) {
  TracedContour contour;
  contour.normalizedPoints.reserve(pixels.size());
  // Pixel centres, so a contour sits symmetrically inside the set area.
  for (const cv::Point& p : pixels) {
    contour.normalizedPoints.push_back({(p.x - frame + 0.5) / width, (p.y - frame + 0.5) / height});
  }
  const cv::Rect box = cv::boundingRect(pixels);
  // A 10 x 20 box in a 100 x 100 picture gives 0.1 * 0.2 = 0.02.
  contour.area = box.width / width * (box.height / height);
  return contour;
}

}  // namespace glimra
