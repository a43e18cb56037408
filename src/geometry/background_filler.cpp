/*
 * Paints a solid colour behind an image, inside its cut path, and saves the result as a PNG. The
 * fill loads the image, measures how far the path overhangs each side, grows the canvas by that
 * much, paints the colour clipped to the path and lays the image on top. Writing is the last step,
 * so an earlier failure leaves the output file untouched. The PNG writer and the loader can also
 * be called on their own.
 */
#include "geometry/background_filler.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "geometry/auto_tracer.h"
#include "geometry/png_band_encoder.h"
#include "geometry/vector_drawing.h"
#include "platform/file_io.h"

namespace glimra {
namespace {

const char* failureText(BackgroundFiller::Failure::Kind kind) {
  switch (kind) {
    case BackgroundFiller::Failure::Kind::loadFailed:
      return "Could not read the source image.";
    case BackgroundFiller::Failure::Kind::contextFailed:
      return "Could not create drawing context.";
    case BackgroundFiller::Failure::Kind::writeFailed:
      return "Could not write the processed image.";
  }
  return "";
}

// The path in image pixels (y down), moved by the canvas's left and top growth.
QPainterPath pixelPath(const CutPath& path, int width, int height, double left, double top) {
  QPainterPath result;
  // With the odd-even rule a subpath nested inside another is a hole and gets no colour.
  result.setFillRule(Qt::OddEvenFill);
  // Path points are fractions of the image, not of the grown canvas: x = 0.5 on an 800 pixel wide
  // image with 10 pixels of left growth lands at 410.
  const auto map = [&](Point p) { return QPointF(p.x * width + left, p.y * height + top); };
  for (const Subpath& subpath : path.subpaths) {
    if (subpath.nodes.empty()) continue;
    result.moveTo(map(subpath.nodes.front().point));
    for (std::size_t i = 0; i < subpath.segmentCount(); ++i) {
      const CubicSegment s = subpath.segment(i);
      result.cubicTo(map(s.control1), map(s.control2), map(s.end));
    }
    if (subpath.isClosed) result.closeSubpath();
  }
  return result;
}

// Rounds an overhang up to whole pixels, so 2.1 gives 3. A path that stays inside the image gives
// a negative overhang and no growth.
int growth(double overhang) {
  const double pixels = std::ceil(overhang);
  return pixels >= 1 ? static_cast<int>(pixels) : 0;
}

}  // namespace

BackgroundFiller::Failure::Failure(Kind kind)
    : std::runtime_error(failureText(kind)), kind_(kind) {}

bool writePNGFile(const QImage& image, const QString& path, PNGCompression compression) {
  // The PNG is encoded in memory first, so an encoding failure never reaches the file.
  QByteArray bytes;
  if (compression == PNGCompression::quick) {
    bytes = encodePNGInBands(image);
    if (bytes.isEmpty()) return false;
  } else {
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return false;
  }
  try {
    writeFileAtomically(path, bytes);
  } catch (const FileError&) {
    return false;
  }
  return true;
}

std::optional<QImage> BackgroundFiller::loadImage(const QString& path,
                                                  std::optional<double> drawingAspect) {
  // A drawing has no pixel size of its own: it is drawn with its longer side between 1024 and
  // 4096 pixels, in its own proportion (which the whole pixels Qt states for it do not keep)
  // or in the one asked for.
  const auto drawn = VectorDrawing::draw(path, [drawingAspect](QSizeF size) {
    const double longer = std::max(size.width(), size.height());
    // A 200 x 100 drawing is enlarged to 1024 x 512, and an 8000 x 2000 one reduced to 4096 x
    // 1024.
    const double side = std::clamp(longer, 1024.0, 4096.0);
    QSizeF drawnSize = size * (side / longer);
    // A zero, negative or non-finite aspect is ignored and the drawing keeps its own proportion.
    if (drawingAspect && *drawingAspect > 0 && std::isfinite(*drawingAspect)) {
      const double aspect = *drawingAspect;
      // The longer side stays at the clamped length whichever way the aspect leans: with a side of
      // 1024, aspect 2 gives 1024 x 512 and 0.5 gives 512 x 1024.
      drawnSize = aspect >= 1 ? QSizeF(side, side / aspect) : QSizeF(side * aspect, side);
    }
    return QSize(std::max(1, static_cast<int>(std::round(drawnSize.width()))),
                 std::max(1, static_cast<int>(std::round(drawnSize.height()))));
  });
  if (drawn) return drawn->convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  // Raster images keep their own proportion; the aspect is not applied to them.
  return AutoTracer::loadImage(path);
}

BackgroundFiller::Result BackgroundFiller::fill(const QString& source, const QString& output,
                                                const QColor& color,
                                                const std::optional<CutPath>& cutPath,
                                                std::optional<double> drawingAspect) {
  const auto image = loadImage(source, drawingAspect);
  if (!image) throw Failure(Failure::Kind::loadFailed);
  const int w = image->width();
  const int h = image->height();
  Result result{w, h, w, h, 0, 0};

  std::optional<QPainterPath> clip;
  int top = 0;
  if (cutPath && cutPath->nodeCount() > 0) {
    // Anchors and control points both count, as for every cut-path box.
    const QRectF box = pixelPath(*cutPath, w, h, 0, 0).controlPointRect();
    // Checked before growth converts the overhangs to int, a conversion that has no defined result
    // for infinity.
    if (!std::isfinite(box.left()) || !std::isfinite(box.right()) || !std::isfinite(box.top()) ||
        !std::isfinite(box.bottom())) {
      throw Failure(Failure::Kind::contextFailed);
    }
    // For an 800 pixel wide image and a box from -10.2 to 805, left is 11 and right is 5, so the
    // canvas is 816 wide.
    const int left = growth(-box.left());
    const int right = growth(box.right() - w);
    // Kept outside the result, which counts from the bottom, because the painter needs the offset
    // from the top.
    top = growth(-box.top());
    const int bottom = growth(box.bottom() - h);
    result.canvasWidth = w + left + right;
    result.canvasHeight = h + top + bottom;
    result.leftOffset = left;
    result.bottomOffset = bottom;
    // Mapped again with the growth added, still scaled by the image's size so that the path stays
    // in register with the artwork.
    clip = pixelPath(*cutPath, w, h, left, top);
  }

  // A canvas grown without bound by an absurd path is refused rather than allocated.
  if (static_cast<double>(result.canvasWidth) * result.canvasHeight > 4e8) {
    throw Failure(Failure::Kind::contextFailed);
  }
  QImage canvas(result.canvasWidth, result.canvasHeight, QImage::Format_RGBA8888_Premultiplied);
  if (canvas.isNull()) throw Failure(Failure::Kind::contextFailed);
  // A new QImage holds uninitialised pixels, and those outside the clip are not painted by the
  // fill.
  canvas.fill(Qt::transparent);
  {
    // The painter's block ends before the canvas is encoded, so painting is finished by then.
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    if (clip) {
      painter.save();
      painter.setClipPath(*clip);
      painter.fillRect(canvas.rect(), color);
      // Lifts the clip so that artwork reaching outside the cut path is still drawn whole.
      painter.restore();
    } else {
      painter.fillRect(canvas.rect(), color);
    }
    painter.drawImage(QPointF(result.leftOffset, top), *image);
  }
  if (!writePNGFile(canvas, output)) throw Failure(Failure::Kind::writeFailed);
  return result;
}

}  // namespace glimra
