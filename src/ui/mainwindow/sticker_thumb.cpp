/*
 * Draws one sticker card and builds the picture carried by a drag. A card is painted in two
 * layers: the glass and borders, copied from a ready image when its size matches or else drawn on
 * the spot, then the thumbnail or a dashed box on top. The ready image is made by the same routine
 * that draws directly, so both routes share one look. The selection, hover and file flags and the
 * image pointer must be set before painting, since they choose the border, scale and content.
 */
#include "ui/mainwindow/sticker_thumb.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "library/cached_sticker_image.h"
#include "ui/kit/color.h"
#include "ui/kit/glass_shape.h"
#include "ui/kit/symbol_image.h"

namespace glimra {
namespace {

// Strokes the rounded card's outline wholly inside its edge.
void strokeInside(QPainter& painter, const QRectF& rect, const QColor& color, double width) {
  // A pen is centred on its path, so moving the path in by half the width puts the stroke's outer
  // side on the edge. The radius shrinks by the same amount to keep the corners concentric: width
  // 1 gives an inset of 0.5 and a radius of 7.5.
  const double inset = width / 2;
  painter.setPen(QPen(color, width));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset),
                          StickerThumb::kCornerRadius - inset, StickerThumb::kCornerRadius - inset);
}

void paintDashedPlaceholder(QPainter& painter, const QRectF& rect, Appearance appearance) {
  const QRectF box(rect.center() - QPointF(8, 6), QSizeF(16, 12));
  QPen pen(Color::primary(0.3).resolved(appearance), 1.2, Qt::DashLine);
  // Dash lengths count in pen widths: at 1.2 wide, 2.5 and 2 make dashes of 3 and gaps of 2.4.
  pen.setDashPattern({2.5, 2});
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(box, 2, 2);
}

}  // namespace

QRectF StickerThumb::imageBox(const QRectF& cell) {
  return cell.adjusted(kImageInset, kImageInset, -kImageInset, -kImageInset);
}

void StickerThumb::paintChrome(QPainter& painter, const QRectF& rect, Appearance appearance) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  paintGlass(painter, GlassShape::chrome(rect, kCornerRadius), appearance);
  // Selection wins over hover, so a selected card under the pointer keeps its magenta border.
  if (selected) {
    strokeInside(painter, rect, Color::cmyMagenta().withOpacity(0.82).resolved(appearance), 1);
  } else if (hovered) {
    strokeInside(painter, rect, Color::cmyCyan().withOpacity(0.7).resolved(appearance), 1);
  } else {
    strokeInside(painter, rect, QColor::fromRgbF(1, 1, 1, 0.14f), 0.6);
  }
  strokeInside(painter, rect, QColor::fromRgbF(1, 1, 1, 0.10f), 0.5);
  painter.restore();
}

QImage StickerThumb::chromeImage(QSizeF size, qreal devicePixelRatio, Appearance appearance) const {
  // The pixel size is rounded, so a fractional card may not match its own chrome in paint: 102.5
  // at ratio 1 becomes 103 and is drawn directly, while at ratio 2 it is exactly 205 pixels and
  // can be copied.
  QImage chrome((size * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
  chrome.setDevicePixelRatio(devicePixelRatio);
  // A new QImage holds undefined pixels, and the area outside the rounded corners is never
  // painted.
  chrome.fill(Qt::transparent);
  QPainter painter(&chrome);
  paintChrome(painter, QRectF(QPointF(0, 0), size), appearance);
  return chrome;
}

void StickerThumb::paint(QPainter& painter, const QRectF& cell, Appearance appearance,
                         const QImage* chrome) const {
  const double scale = hovered ? kHoverScale : 1.0;
  const QPointF centre = cell.center();
  const QSizeF size = cell.size() * scale;
  // Growth spreads evenly past the cell: a 100-wide card becomes 102.5 and reaches 1.25 beyond
  // each side.
  const QRectF rect(centre - QPointF(size.width() / 2, size.height() / 2), size);

  // The borders lie within a point of the edge and the image 8 points inside it, so the
  // chrome may be drawn whole before the image.
  if (chrome != nullptr && chrome->deviceIndependentSize() == size) {
    // Only the size is compared, so the caller must pass chrome made for the same selection, hover
    // and appearance.
    painter.drawImage(rect.topLeft(), *chrome);
  } else {
    paintChrome(painter, rect, appearance);
  }
  const QRectF content = imageBox(rect);
  // The missing file is tested first, so the dashed box wins even if an image is set. A card with
  // a file but no image yet shows its chrome alone.
  if (!hasFile) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintDashedPlaceholder(painter, rect, appearance);
    painter.restore();
  } else if (image != nullptr && !image->isNull()) {
    const QRectF target = CachedStickerImage::imageRect(image->deviceIndependentSize(), content,
                                                        CachedStickerImage::ContentMode::fit, true);
    // Sizes are in points, so a 168-pixel thumbnail at ratio 2 counts as 84 wide. A target of 86.5
    // would differ by 2.5 and be scaled smoothly.
    if (std::abs(target.width() - image->deviceIndependentSize().width()) < 1) {
      // An image already fitted to the card: copied at a whole pixel, without scaling.
      painter.drawImage(target.topLeft().toPoint(), *image);
    } else {
      painter.save();
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(target, *image);
      painter.restore();
    }
  }
}

QPixmap StickerThumb::dragPreview(const Sticker& sticker, const std::optional<QImage>& thumbnail) {
  if (!sticker.fileURL) return {};
  QPixmap preview(kDragPreviewSize, kDragPreviewSize);
  preview.fill(Qt::transparent);
  QPainter painter(&preview);
  const QRectF frame(0, 0, kDragPreviewSize, kDragPreviewSize);
  if (!thumbnail || thumbnail->isNull()) {
    // The light appearance is used whatever the window's look. The symbol is 24 wide, so stepping
    // back 12 from the centre at 48 places it from 36 to 60.
    const QImage symbol = symbolImage(QStringLiteral("photo"), 24,
                                      Color::themeTextSecondary().resolved(Appearance::light));
    painter.drawImage(frame.center() - QPointF(12, 12), symbol);
    return preview;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(CachedStickerImage::imageRect(thumbnail->deviceIndependentSize(), frame,
                                                  CachedStickerImage::ContentMode::fit, true),
                    *thumbnail);
  return preview;
}

}  // namespace glimra
