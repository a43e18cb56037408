/*
 * Loads a sticker's image, scales it onto a slightly larger transparent canvas, strokes the cuts
 * over it and encodes the result as PNG. Cut paths are in unit coordinates, so one rectangle
 * places both: stickerPreviewPNG works out where the image lands and hands the same rectangle to
 * strokeCutLayers, which gets each visible layer's pixel path from cutPathBezier. Nothing is kept
 * between calls.
 */
#include "render/sticker_preview.h"

#include <QBuffer>
#include <QPainter>
#include <cmath>

#include "geometry/auto_tracer.h"
#include "render/png_data.h"

namespace glimra {
namespace {

const QColor kKissStroke(255, 138, 0);
const QColor kPerfStroke(40, 170, 80);
constexpr double kMarginFraction = 0.04;
constexpr double kDashOn = 8;
constexpr double kDashOff = 5;

int roundedPixels(double value) {
  return static_cast<int>(std::round(value));
}

}  // namespace

QPainterPath cutPathBezier(const CutPath& path, const QRectF& rect) {
  const auto place = [&rect](Point p) {
    return QPointF(rect.x() + rect.width() * p.x, rect.y() + rect.height() * p.y);
  };
  QPainterPath result;
  for (const Subpath& subpath : path.subpaths) {
    const auto& nodes = subpath.nodes;
    // Without this, nodes[0] below would read past the end of an empty subpath.
    if (nodes.empty()) continue;
    result.moveTo(place(nodes[0].point));
    const auto curveTo = [&](const CutNode& from, const CutNode& to) {
      // A missing handle falls back to its own node, so a segment with neither handle comes out as
      // a straight line.
      result.cubicTo(place(from.outHandle.value_or(from.point)),
                     place(to.inHandle.value_or(to.point)), place(to.point));
    };
    for (std::size_t i = 1; i < nodes.size(); ++i) curveTo(nodes[i - 1], nodes[i]);
    if (subpath.isClosed) {
      // The last segment may be curved, and closeSubpath alone would close it with a straight
      // line. After this curve the pen is back at the start, so closing only joins the two ends.
      curveTo(nodes.back(), nodes.front());
      result.closeSubpath();
    }
  }
  return result;
}

void strokeCutLayers(QPainter& painter, const std::vector<StickerCutLayer>& layers,
                     const QRectF& rect) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  // 1.2 % of the shorter side, but at least 2 pixels: a side of 500 gives 6, a side of 100 gives 2
  // rather than 1.2.
  const double width = std::max(2.0, 0.012 * std::min(rect.width(), rect.height()));
  for (const StickerCutLayer& layer : layers) {
    if (!layer.visible) continue;
    QPen pen(layer.perfCut ? kPerfStroke : kKissStroke, width, Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    // The painter counts dashes in line widths; the pattern is in pixels.
    if (layer.perfCut) pen.setDashPattern({kDashOn / width, kDashOff / width});
    painter.setPen(pen);
    painter.drawPath(cutPathBezier(layer.path, rect));
  }
  painter.restore();
}

std::optional<QByteArray> stickerPreviewPNG(const Sticker& sticker, double maximumSide) {
  if (!sticker.fileURL) return std::nullopt;
  const auto image = AutoTracer::loadImage(QString::fromStdString(*sticker.fileURL));
  if (!image) return std::nullopt;
  const double w = image->width();
  const double h = image->height();
  if (!(w > 0 && h > 0)) return std::nullopt;

  // The limit applies to the image, not to the canvas around it. A 400 x 100 image with a
  // maximumSide of 200 gets f = 0.5: the image is 200 x 50, the canvas 216 x 54, the left margin 8
  // and the bottom margin 2, which puts the top edge at 54 - 2 - 50 = 2.
  const double f = std::min({1.0, maximumSide / w, maximumSide / h});
  const int imageWidth = roundedPixels(f * w);
  const int imageHeight = roundedPixels(f * h);
  const int canvasWidth = std::max(1, roundedPixels(1.08 * imageWidth));
  const int canvasHeight = std::max(1, roundedPixels(1.08 * imageHeight));
  const int left = roundedPixels(kMarginFraction * f * w);
  // The margin is measured from the bottom edge; the bitmap's rows run downwards.
  const int bottom = roundedPixels(kMarginFraction * f * h);
  const QRectF imageRect(left, canvasHeight - bottom - imageHeight, imageWidth, imageHeight);

  QImage canvas(canvasWidth, canvasHeight, QImage::Format_ARGB32_Premultiplied);
  if (canvas.isNull()) return std::nullopt;
  canvas.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it has finished before pngData reads the canvas.
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A very thin image can round to no height: 1000 x 1 at f = 0.1 gives 100 x 0. Scaling to an
    // empty size would yield a null image, so the unscaled one is passed then.
    const QSize drawn(imageWidth, imageHeight);
    // Area averaging keeps a strongly shrunk image free of moiré.
    painter.drawImage(imageRect, drawn.isEmpty() ? *image
                                                 : image->scaled(drawn, Qt::IgnoreAspectRatio,
                                                                 Qt::SmoothTransformation));
    strokeCutLayers(painter, sticker.cutLayers, imageRect);
  }
  return pngData(canvas);
}

}  // namespace glimra
