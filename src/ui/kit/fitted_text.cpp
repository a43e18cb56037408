/*
 * Fits a line of text into a width, draws it, and makes the kit's fonts. fit settles the text and
 * its scale, and draw applies that scale, so both need the same font and draw a rectangle as wide
 * as the width fitted.
 */
#include "ui/kit/fitted_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace glimra {

FittedText FittedText::fit(const QFont& font, const QString& text, qreal width,
                           qreal minimumScale) {
  const QFontMetricsF metrics(font);
  const qreal natural = metrics.horizontalAdvance(text);
  // Text without an advance returns here, which also keeps the division below from dividing by
  // zero.
  if (natural <= width || natural <= 0) return {text, 1};
  const qreal scale = std::max(minimumScale, width / natural);
  if (natural * scale <= width) return {text, scale};
  // Cuts in unscaled units: a 200 wide text in 120 with a minimum of 0.8 is cut to 150, which
  // draws as 120.
  return {metrics.elidedText(text, Qt::ElideRight, width / scale), scale};
}

void FittedText::draw(QPainter& painter, const QFont& font, const QRectF& rect,
                      Qt::Alignment alignment) const {
  painter.save();
  painter.setFont(font);
  // Shrink about the rectangle's anchor point so the alignment holds.
  const qreal anchorX = alignment & Qt::AlignRight  ? rect.right()
                        : alignment & Qt::AlignLeft ? rect.left()
                                                    : rect.center().x();
  const QPointF anchor(anchorX, rect.center().y());
  painter.translate(anchor);
  painter.scale(scale, scale);
  painter.translate(-anchor);
  // Dividing by the scale cancels the painter's: a 120 wide rectangle at 0.8 is laid out as 150
  // and covers 120 again.
  const QRectF scaled(anchor.x() - (anchor.x() - rect.left()) / scale,
                      anchor.y() - (anchor.y() - rect.top()) / scale, rect.width() / scale,
                      rect.height() / scale);
  painter.drawText(scaled, static_cast<int>(alignment | Qt::TextSingleLine), text);
  painter.restore();
}

QFont systemFont(qreal size, QFont::Weight weight) {
  QFont font;
  // Qt needs a pixel size above zero.
  font.setPixelSize(std::max(1, qRound(size)));
  font.setWeight(weight);
  return font;
}

QFont monoFont(qreal size, QFont::Weight weight) {
  QFont font(QStringLiteral("JetBrains Mono"));
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(std::max(1, qRound(size)));
  font.setWeight(weight);
  return font;
}

}  // namespace glimra
