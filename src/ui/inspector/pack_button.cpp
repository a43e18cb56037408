/*
 * Draws a button by hand: a rounded fill, a ring inside its edge, and a symbol and title centred
 * as one group. The size hint and the painting share the same fixed measures, an 11 point symbol,
 * a 5 point gap and insets of 8 and 7, so a change to one needs the same change in the other.
 * Hover, enabled state and appearance are read at each paint.
 */
#include "ui/inspector/pack_button.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/kit/appearance.h"
#include "ui/kit/color.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/glass_shape.h"
#include "ui/kit/hover_repaint.h"
#include "ui/kit/symbol_image.h"

namespace glimra {

PackButton::PackButton(bool prominent, const QString& symbol, const QString& title, QWidget* parent)
    : QAbstractButton(parent), prominent_(prominent), symbol_(symbol) {
  setText(title);
  setFont(systemFont(11, QFont::DemiBold));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  repaintOnHover(*this);
}

QSize PackButton::sizeHint() const {
  const QFontMetricsF metrics(font());
  // The 16 is the two side insets of 8, so a title 60 wide asks for 92; the 14 is the 7 above and
  // below.
  return {static_cast<int>(metrics.horizontalAdvance(text()) + 11 + 5 + 16),
          static_cast<int>(metrics.height() + 14)};
}

QSize PackButton::minimumSizeHint() const {
  // The width may fall well below the hint because painting shrinks the title to fit.
  return {40, sizeHint().height()};
}

void PackButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = appearanceOf(*this);
  const bool hovered = underMouse() && isEnabled();
  const bool dark = appearance == Appearance::dark;
  const Color& accent = prominent_ ? Color::cmyYellow() : Color::cmyCyan();

  const Color label = dark ? accent : Color::themeInk();
  Color fill = Color::themeSurface().withOpacity(hovered ? 0.92 : 0.68);
  if (!dark)
    fill = accent.withOpacity(prominent_ ? (hovered ? 0.95 : 0.84) : (hovered ? 0.85 : 0.70));
  double strokeOpacity = hovered ? 0.72 : 0.50;
  if (prominent_) {
    strokeOpacity = hovered ? 0.88 : 0.55;
  } else if (dark) {
    strokeOpacity = hovered ? 0.45 : 0.22;
  }

  // The opacity stays set for everything painted after this, so a disabled button fades as a
  // whole.
  if (!isEnabled()) painter.setOpacity(0.45);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 8, 8);
  painter.fillPath(shape, fill.resolved(appearance));
  QPainterPath inner;
  // The inner corner radius is 8 less the 0.8 inset, which keeps the ring equally wide around the
  // corners.
  inner.addRoundedRect(QRectF(rect()).adjusted(0.8, 0.8, -0.8, -0.8), 7.2, 7.2);
  painter.fillPath(insideBorderRing(shape, inner),
                   accent.withOpacity(strokeOpacity).resolved(appearance));

  const QColor color = label.resolved(appearance);
  const QRectF content = QRectF(rect()).adjusted(8, 7, -8, -7);
  const QFontMetricsF metrics(font());
  const FittedText fitted =
      FittedText::fit(font(), text(), std::max<qreal>(0, content.width() - 16), 0.75);
  const qreal textWidth = metrics.horizontalAdvance(fitted.text) * fitted.scale;
  // Symbol, gap and title are centred together. In a button 100 wide with a title of 40, the group
  // is 56 wide and starts at 22, and the title starts at 38.
  const qreal left = content.center().x() - (11 + 5 + textWidth) / 2;
  painter.drawImage(QRectF(left, content.center().y() - 5.5, 11, 11),
                    symbols_.image(symbol_, 11, color, devicePixelRatioF()));
  painter.setPen(color);
  fitted.draw(painter, font(), QRectF(left + 16, content.top(), textWidth + 2, content.height()),
              Qt::AlignLeft | Qt::AlignVCenter);
  paintFocusRing(painter, *this, 8);
}

}  // namespace glimra
