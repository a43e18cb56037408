#include "geometry/auto_tracer.h"

#include <QCoreApplication>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

#include "geometry/raster_outlines.h"

namespace glimra {
namespace {

// `source` shrunk to `size` by area averaging: first by the largest whole factor, where
// each output pixel is the plain mean of a block (OpenCV's fast path, several times quicker
// than an odd factor), then by what remains. The at most factor - 1 rows and columns that
// fill no whole block are left out, which moves an outline by less than one output pixel.
cv::Mat shrunkByArea(const cv::Mat& source, cv::Size size) {
  const int factor = std::min(source.cols / size.width, source.rows / size.height);
  cv::Mat stepped = source;
  if (factor >= 2) {
    const cv::Mat whole =
        source(cv::Rect(0, 0, source.cols / factor * factor, source.rows / factor * factor));
    cv::resize(whole, stepped, cv::Size(whole.cols / factor, whole.rows / factor), 0, 0,
               cv::INTER_AREA);
  }
  if (stepped.size() == size) return stepped;
  cv::Mat shrunk;
  cv::resize(stepped, shrunk, size, 0, 0, cv::INTER_AREA);
  return shrunk;
}

// The light pixels of `image` (grey above the middle) as a 0/255 matrix, shrunk so that
// its longer side is at most `maximumDimension`, with a dark frame of one pixel so shapes
// that touch the image's edge still get a closed outer boundary.
cv::Mat framedBinary(const QImage& image, int maximumDimension) {
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  if (grey.isNull()) return {};
  const cv::Mat source(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.constBits()),
                       static_cast<std::size_t>(grey.bytesPerLine()));
  cv::Mat working = source;
  const int longer = std::max(grey.width(), grey.height());
  if (maximumDimension > 0 && longer > maximumDimension) {
    const double scale = static_cast<double>(maximumDimension) / longer;
    working = shrunkByArea(
        source, cv::Size(std::max(1, static_cast<int>(std::lround(grey.width() * scale))),
                         std::max(1, static_cast<int>(std::lround(grey.height() * scale)))));
  }
  cv::Mat framed;
  cv::copyMakeBorder(working, framed, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
  cv::threshold(framed, framed, 127, 255, cv::THRESH_BINARY);
  return framed;
}

// Outer boundaries only: holes in a shape are never cut.
std::vector<TracedContour> outerContours(const cv::Mat& framed) {
  std::vector<std::vector<cv::Point>> found;
  cv::findContours(framed, found, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
  std::vector<TracedContour> contours;
  contours.reserve(found.size());
  for (const auto& pixels : found) {
    contours.push_back(contourOfPixels(pixels, 1, framed.cols - 2, framed.rows - 2));
  }
  return contours;
}

// The polygon a kept contour is cut round. A stem a pixel or two wide simplifies to a line of
// two points; it is printed with the rest all the same, so it keeps the contour's own points,
// an outline run out and back that the cut goes round as it goes round a needle. A straight
// run is traced as its two ends alone, and its middle makes it a ring.
std::vector<Point> keptPolygon(const TracedContour& contour) {
  std::vector<Point> polygon = AutoTracer::approximatePolygon(contour, AutoTracer::kPolygonEpsilon);
  if (polygon.size() >= 3) return polygon;
  polygon = contour.normalizedPoints;
  if (polygon.size() == 2) polygon.insert(polygon.begin() + 1, (polygon[0] + polygon[1]) * 0.5);
  return polygon;
}

}  // namespace

AutoTracer& AutoTracer::shared() {
  static AutoTracer instance;
  // Tracing converts images with Qt's image thread pool, which goes with the application
  // object: a trace still running after it crashes or hangs the process on its way out. So
  // the application object finishes the traces before it goes, whichever program made it.
  static const bool finishesWithTheApplication = [] {
    qAddPostRoutine([] { instance.worker_.waitForDone(); });
    return true;
  }();
  Q_UNUSED(finishesWithTheApplication)
  return instance;
}

QCoro::Task<CutPath> AutoTracer::traceContours(QImage image, int maximumImageDimension,
                                               double minimumArea, double relativeArea) {
  co_return co_await run(
      [image = std::move(image), maximumImageDimension, minimumArea, relativeArea] {
        return contourPath(image, maximumImageDimension, minimumArea, relativeArea);
      });
}

CutPath AutoTracer::contourPath(const QImage& image, int maximumImageDimension, double minimumArea,
                                double relativeArea) {
  return pathFromContours(tracedContours(image, maximumImageDimension), minimumArea, relativeArea);
}

std::vector<TracedContour> AutoTracer::tracedContours(const QImage& image,
                                                      int maximumImageDimension) {
  if (image.isNull()) return {};
  try {
    const cv::Mat framed = framedBinary(image, maximumImageDimension);
    if (framed.empty()) return {};
    return outerContours(framed);
  } catch (const cv::Exception&) {
    return {};
  } catch (const std::bad_alloc&) {
    return {};
  }
}

CutPath AutoTracer::pathFromContours(std::vector<TracedContour> contours, double minimumArea,
                                     double relativeArea) {
  if (contours.empty()) return CutPath::unitRectangle();
  sortContoursByArea(contours);
  const double threshold = std::max(minimumArea, relativeArea * contours.front().area);
  CutPath path;
  for (const TracedContour& contour : contours) {
    if (!(contour.area >= threshold)) continue;
    const std::vector<Point> polygon = keptPolygon(contour);
    if (polygon.size() < 3) continue;
    std::vector<Subpath> smoothed = Subpath::smoothBezier(polygon);
    if (!smoothed.empty()) path.subpaths.push_back(std::move(smoothed.front()));
  }
  if (path.subpaths.empty()) return CutPath::unitRectangle();
  return path;
}

void AutoTracer::sortContoursByArea(std::vector<TracedContour>& contours) {
  std::stable_sort(contours.begin(), contours.end(),
                   [](const TracedContour& a, const TracedContour& b) { return a.area > b.area; });
}

std::vector<Point> AutoTracer::approximatePolygon(const TracedContour& contour, float epsilon) {
  try {
    std::vector<cv::Point2f> points;
    points.reserve(contour.normalizedPoints.size());
    for (const Point& p : contour.normalizedPoints) {
      points.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    }
    std::vector<cv::Point2f> simplified;
    cv::approxPolyDP(points, simplified, epsilon, true);
    std::vector<Point> polygon;
    polygon.reserve(simplified.size());
    for (const cv::Point2f& p : simplified) polygon.push_back({p.x, p.y});
    return polygon;
  } catch (const cv::Exception&) {
    return contour.normalizedPoints;
  }
}

}  // namespace glimra
