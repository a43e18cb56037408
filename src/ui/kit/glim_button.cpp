/*
 * Draws a push button by hand and works out its size from the font, text, icon and padding. Each
 * paint takes a fresh snapshot from chrome(), which supplies the colours and opacity, then lays
 * down the background, icon, text, trailing area and focus ring in that order. Subclasses join in
 * through trailingSpace() and paintTrailing(), so sizing and painting reserve the same room for
 * them.
 */
#include "ui/kit/glim_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "ui/kit/fitted_text.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/hover_repaint.h"

namespace glimra {
namespace {

QFont chromeFont() {
  return systemFont(11, QFont::DemiBold);
}

}  // namespace

GlimButton::GlimButton(const QString& text, GlimControlWidth width, const GlimControlStyle& style,
                       bool prominent, QWidget* parent)
    : QAbstractButton(parent), style_(style), prominent_(prominent) {
  setText(text);
  setFont(chromeFont());
  repaintOnHover(*this);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // This must follow setSizePolicy(): a flexible width replaces the horizontal policy with
  // Expanding and keeps the vertical one it finds here.
  width.apply(*this);
}

GlimButtonChrome GlimButton::chrome() const {
  return {style_, prominent_, isHovered(), isEnabled()};
}

// Rounds up so that a fractional text width is not cut. The 4 is the gap between icon and text,
// which paintEvent() uses too.
QSize GlimButton::sizeHint() const {
  const QFontMetricsF metrics(font());
  qreal content = metrics.horizontalAdvance(text()) + trailingSpace();
  if (!icon().isNull()) content += iconSize().width() + 4;
  const QMarginsF padding = GlimButtonChrome::padding;
  return QSize(static_cast<int>(std::ceil(content + padding.left() + padding.right())),
               static_cast<int>(std::ceil(std::max<qreal>(metrics.height(), iconSize().height()) +
                                          padding.top() + padding.bottom())));
}

// Only the padding is demanded in width, so a layout may squeeze the button below its text;
// paintEvent() then fits the text to what is left.
QSize GlimButton::minimumSizeHint() const {
  const QMarginsF padding = GlimButtonChrome::padding;
  return QSize(static_cast<int>(padding.left() + padding.right()), sizeHint().height());
}

void GlimButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const GlimButtonChrome look = chrome();
  const Appearance appearance = appearanceOf(*this);
  // Set before anything is drawn, so a disabled button fades as a whole, label included.
  painter.setOpacity(look.opacity());
  look.paintBackground(painter, QRectF(rect()), appearance);

  const QColor textColor = look.textColor().resolved(appearance);
  QRectF content = QRectF(rect()) - GlimButtonChrome::padding;
  const qreal trailing = trailingSpace();
  content.setRight(content.right() - trailing);
  if (!icon().isNull()) {
    // The icon is tinted like the text, so symbols follow the chrome's colours.
    QPixmap pixmap = icon().pixmap(iconSize(), devicePixelRatioF());
    QPainter tint(&pixmap);
    // SourceIn keeps the pixmap's alpha and replaces its colour. The tinting painter must end
    // before the pixmap is drawn below.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(pixmap.rect(), textColor);
    tint.end();
    const QFontMetricsF metrics(font());
    const qreal textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text()) + 4;
    // Icon and text are centred as one group. With 100 of room, a 16 wide icon and 40 of text, the
    // group is 16 + 44 = 60 wide and the text gets 60 - 16 - 4 = 40.
    const qreal total = std::min(content.width(), iconSize().width() + textWidth);
    const qreal left = content.center().x() - total / 2;
    painter.drawPixmap(QPointF(left, content.center().y() - iconSize().height() / 2.0), pixmap);
    content.setLeft(left + iconSize().width() + 4);
    content.setWidth(std::max<qreal>(0, total - iconSize().width() - 4));
  }
  painter.setPen(textColor);
  FittedText::fit(font(), text(), content.width(), GlimButtonChrome::minimumTextScale)
      .draw(painter, font(), content, Qt::AlignCenter);
  if (trailing > 0) {
    paintTrailing(painter, QRectF(content.right(), content.top(), trailing, content.height()),
                  textColor);
  }
  paintFocusRing(painter, *this, style_.cornerRadius);
}

}  // namespace glimra
