#include "geometry/raster_outlines.h"

#include <algorithm>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace glimra {
namespace {

constexpr double kPolygonTolerance = 0.0045;

struct Contour {
  std::vector<cv::Point2f> points;  // in the unit square
  double area = 0;
};

cv::Mat analysedRaster(const cv::Mat& raster, int maximumDimension) {
  const int longest = std::max(raster.cols, raster.rows);
  if (maximumDimension <= 0 || longest <= maximumDimension) return raster;
  const double scale = static_cast<double>(maximumDimension) / longest;
  const cv::Size size(std::max(1, cvRound(raster.cols * scale)),
                      std::max(1, cvRound(raster.rows * scale)));
  cv::Mat small;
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

  // Pixel centres, so a contour sits symmetrically inside the set area.
  const float width = static_cast<float>(binary.cols);
  const float height = static_cast<float>(binary.rows);
  std::vector<Contour> contours;
  contours.reserve(found.size());
  for (const auto& pixels : found) {
    Contour contour;
    contour.points.reserve(pixels.size());
    for (const cv::Point& p : pixels) {
      contour.points.emplace_back((p.x + 0.5F) / width, (p.y + 0.5F) / height);
    }
    const cv::Rect box = cv::boundingRect(pixels);
    contour.area = (box.width - 1) / double(width) * ((box.height - 1) / double(height));
    contours.push_back(std::move(contour));
  }
  std::stable_sort(contours.begin(), contours.end(),
                   [](const Contour& a, const Contour& b) { return a.area > b.area; });

  const double threshold =
      std::max(selection.minimumArea, selection.relativeArea * contours.front().area);
  CutPath result;
  for (const Contour& contour : contours) {
    if (contour.area < threshold) continue;
    std::vector<cv::Point2f> polygon;
    cv::approxPolyDP(contour.points, polygon, kPolygonTolerance, true);
    if (polygon.size() < 3) continue;
    std::vector<Point> points;
    points.reserve(polygon.size());
    for (const cv::Point2f& p : polygon) points.push_back({p.x, p.y});
    auto smooth = Subpath::smoothBezier(points);
    if (!smooth.empty()) result.subpaths.push_back(std::move(smooth.front()));
  }
  if (result.subpaths.empty()) return CutPath::unitRectangle();
  return result;
}

}  // namespace glimra
