#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "geometry/auto_tracer.h"

namespace glimra {
namespace {

using Polyline = std::vector<Point>;

// Photos of subjects with crisp edges on a plain ground (a retina, a horse's silhouette), from
// a Debian package that tools/setup installs.
const QString kPhotoFolder = "/usr/lib/python3/dist-packages/skimage/data/";

double distanceToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = dx * dx + dy * dy;
  const double t =
      length > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// How far, at most, a point of one outline lies from the other outline.
double farthest(const std::vector<Polyline>& from, const std::vector<Polyline>& to) {
  double worst = 0;
  for (const Polyline& line : from) {
    for (const Point& p : line) {
      double nearest = INFINITY;
      for (const Polyline& other : to) {
        for (std::size_t i = 0; i < other.size(); ++i) {
          nearest =
              std::min(nearest, distanceToSegment(p, other[i], other[(i + 1) % other.size()]));
        }
      }
      worst = std::max(worst, nearest);
    }
  }
  return worst;
}

// The contours a trace keeps (by the import's area rule), as closed polylines in pixels of
// the tracing raster of `size`.
std::vector<Polyline> keptInPixels(std::vector<TracedContour> contours, QSize size) {
  std::vector<Polyline> lines;
  if (contours.empty()) return lines;
  AutoTracer::sortContoursByArea(contours);
  const double threshold = std::max(AutoTracer::kImportMinimumArea,
                                    AutoTracer::kImportRelativeArea * contours.front().area);
  for (const TracedContour& contour : contours) {
    if (contour.area < threshold) continue;
    Polyline line;
    for (const Point& p : contour.normalizedPoints)
      line.push_back({p.x * size.width(), p.y * size.height()});
    lines.push_back(std::move(line));
  }
  return lines;
}

// The contours of a full decode whose mask is shrunk to the tracing size in one area step:
// the outline the faster road must keep.
std::vector<TracedContour> referenceContours(const QString& path, QSize tracingSize) {
  const auto mask =
      AutoTracer::foregroundMask(*AutoTracer::loadImage(path), AutoTracer::kImportMaskThreshold);
  const cv::Mat source(mask->height(), mask->width(), CV_8UC1,
                       const_cast<uchar*>(mask->constBits()),
                       static_cast<std::size_t>(mask->bytesPerLine()));
  cv::Mat shrunk;
  cv::resize(source, shrunk, cv::Size(tracingSize.width(), tracingSize.height()), 0, 0,
             cv::INTER_AREA);
  const QImage grey(shrunk.data, shrunk.cols, shrunk.rows, static_cast<qsizetype>(shrunk.step),
                    QImage::Format_Grayscale8);
  return AutoTracer::tracedContours(grey, 0);
}

// A camera-sized JPEG decoded at a fraction of its size, its mask shrunk in whole steps
// first, gives the outline of the full decode to within a pixel at the tracing size. (Where
// an outline follows a soft gradient or a texture, the full decode's own outline moves by
// several pixels between two JPEG qualities, and so does the faster road's: such photos
// tell nothing here.)
TEST(AutoTracerPhotoTest, ScaledDecodeKeepsTheOutlineWithinAPixel) {
  const QTemporaryDir folder;
  for (const char* name : {"retina.jpg", "horse.png"}) {
    SCOPED_TRACE(name);
    const QImage photo(kPhotoFolder + name);
    ASSERT_FALSE(photo.isNull()) << "tools/setup installs python3-skimage";
    const double enlarge = 4000.0 / std::max(photo.width(), photo.height());
    const QString path = folder.filePath("large.jpg");
    QImage flat(photo.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, photo);
    ASSERT_TRUE(flat.scaled(photo.size() * enlarge, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .save(path, "JPEG", 92));
    const QSize stored = QImage(path).size();
    const int tracing = AutoTracer::kImportMaximumImageDimension;
    const double scale = static_cast<double>(tracing) / std::max(stored.width(), stored.height());
    const QSize tracingSize(std::lround(stored.width() * scale),
                            std::lround(stored.height() * scale));

    const auto decoded = AutoTracer::loadImageForTracing(path, tracing);
    ASSERT_TRUE(decoded);
    EXPECT_LT(decoded->width(), stored.width());                        // decoded smaller...
    EXPECT_GE(std::max(decoded->width(), decoded->height()), tracing);  // ...yet not below
    const auto mask = AutoTracer::foregroundMask(*decoded, AutoTracer::kImportMaskThreshold);
    ASSERT_TRUE(mask);
    const auto fast = keptInPixels(AutoTracer::tracedContours(*mask, tracing), tracingSize);
    const auto reference = keptInPixels(referenceContours(path, tracingSize), tracingSize);
    ASSERT_FALSE(reference.empty());
    // One pixel, give or take the rounding of normalised points.
    EXPECT_LE(std::max(farthest(fast, reference), farthest(reference, fast)), 1.0 + 1e-9);
  }
}

}  // namespace
}  // namespace glimra
