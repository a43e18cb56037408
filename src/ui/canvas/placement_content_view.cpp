/*
 * Draws what a placement shows, in the box's own frame. A sticker with a file goes to
 * RasterCoverLayout; otherwise paintPlaceholder fills a rounded tile, centres a symbol and an
 * optional name on it as one stack, and strokes the edge last so that it lies over the fill.
 */
#include "ui/canvas/placement_content_view.h"

#include <QFontMetricsF>
#include <algorithm>

#include "model/sheet_scene.h"
#include "ui/canvas/raster_cover_layout.h"
#include "ui/kit/color.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/symbol_image.h"

namespace glimra {
namespace {

constexpr double kCornerRadius = 6;
constexpr double kStackSpacing = 4;
constexpr double kNameFontSize = 9;
constexpr double kSymbolShare = 0.3;  // of the box's shorter side
// The platform's secondary and tertiary label colours are the primary one, faded.
constexpr double kSecondaryOpacity = 0.5;
constexpr double kTertiaryOpacity = 0.26;

}  // namespace

void PlacementContentView::paint(QPainter& painter, const QImage& image, Appearance appearance,
                                 const QPainterPath* clip) const {
  const Sticker* sticker = scene.sticker(placement.stickerID);
  // The file decides, not the image: while the image is null the layout still gets the call, and
  // the placeholder never flashes up for a sticker that has a file.
  if (sticker && sticker->fileURL) {
    const RasterCoverLayout layout{placement, *sticker};
    if (clip) {
      layout.paint(painter, image, *clip);
    } else {
      layout.paint(painter, image);
    }
    return;
  }
  // Holds the text while paintPlaceholder reads it through a pointer; a sticker with an empty name
  // still passes one, so only a missing sticker drops the name's line.
  const QString name = sticker ? QString::fromStdString(sticker->name) : QString();
  paintPlaceholder(painter, QSizeF(placement.size.width, placement.size.height),
                   sticker ? &name : nullptr, appearance);
}

void PlacementContentView::paintPlaceholder(QPainter& painter, QSizeF size, const QString* name,
                                            Appearance appearance) {
  const QRectF box(QPointF(0, 0), size);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Color::placeholderMist().resolved(appearance));
  painter.drawRoundedRect(box, kCornerRadius, kCornerRadius);

  const double symbolSize = kSymbolShare * std::min(size.width(), size.height());
  // Made for the device's pixel ratio to stay sharp on dense screens; a painter without a device
  // counts as 1.
  const QImage symbol = symbolImage(QStringLiteral("photo"), symbolSize,
                                    Color::primary(kSecondaryOpacity).resolved(appearance),
                                    painter.device() ? painter.device()->devicePixelRatioF() : 1);
  const QFont font = monoFont(kNameFontSize, QFont::Normal);
  const QFontMetricsF metrics(font);
  const double textHeight = name ? metrics.height() : 0;
  // With a 100 by 60 box the symbol is 0.3 * 60 = 18; a name 11 high makes the stack 18 + 4 + 11 =
  // 33 and its top (60 - 33) / 2 = 13.5. Without a name the top is 21.
  const double stackHeight = symbolSize + (name ? kStackSpacing + textHeight : 0);
  const double top = (size.height() - stackHeight) / 2;
  // A null symbol leaves its space empty, so the name does not move up.
  if (!symbol.isNull()) {
    painter.drawImage(QRectF((size.width() - symbolSize) / 2, top, symbolSize, symbolSize), symbol);
  }
  if (name) {
    // One line: a long name runs past the tile's edges rather than wrapping.
    const double textWidth = metrics.horizontalAdvance(*name);
    painter.setFont(font);
    painter.setPen(Color::primary(kTertiaryOpacity).resolved(appearance));
    // drawText takes the baseline, not the top of the text, hence the ascent.
    painter.drawText(QPointF((size.width() - textWidth) / 2,
                             top + symbolSize + kStackSpacing + metrics.ascent()),
                     *name);
  }

  // A hairline just inside the edge.
  const double border = 0.5;
  painter.setPen(QPen(Color::primary(0.1).resolved(appearance), border));
  painter.setBrush(Qt::NoBrush);
  // A stroke lies half on each side of its path, so moving the path in by 0.25 keeps the 0.5 line
  // inside the box. The radius shrinks by the same amount, to 5.75, to keep the corners concentric
  // with the tile's.
  const double inset = border / 2;
  painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), kCornerRadius - inset,
                          kCornerRadius - inset);
  painter.restore();
}

}  // namespace glimra
