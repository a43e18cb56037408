/*
 * Draws one line of text as a vector path into a cached pixmap and blits that pixmap on later
 * paints. Setters and resizing only drop the pixmap; the next paintEvent rebuilds it, so a null
 * cache_ is the single sign that something changed. margin() ties layout to drawing: sizeHint()
 * adds it around the text, and painting takes it off again before fitting.
 */
#include "ui/mainwindow/console_label.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/kit/cmy_hero_shadow_modifier.h"
#include "ui/kit/soft_shadow.h"

namespace glimra {

ConsoleLabel::ConsoleLabel(Look look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Ignored makes the layout disregard the width hint and hand over whatever room there is, which
  // the paint step then fits the text into.
  setSizePolicy(look_.minimumScale < 1 ? QSizePolicy::Ignored : QSizePolicy::Preferred,
                QSizePolicy::Fixed);
}

void ConsoleLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  cache_ = QPixmap();
  updateGeometry();
  update();
}

void ConsoleLabel::setHeroAccent(const Color& accent) {
  if (look_.heroAccent == accent) return;
  look_.heroAccent = accent;
  cache_ = QPixmap();
  update();
}

qreal ConsoleLabel::margin() const {
  // Room for the glow or the hero shadow's offsets and glow.
  if (look_.heroAccent) return 16;
  return look_.glow ? look_.glowRadius : 0;
}

QSize ConsoleLabel::sizeHint() const {
  const QFontMetricsF metrics(look_.font);
  return QSize(qCeil(metrics.horizontalAdvance(text_) + 2 * margin()),
               qCeil(metrics.height() + 2 * margin()));
}

QSize ConsoleLabel::minimumSizeHint() const {
  const QSize hint = sizeHint();
  return QSize(qCeil(hint.width() * look_.minimumScale), hint.height());
}

void ConsoleLabel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  cache_ = QPixmap();
}

void ConsoleLabel::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  if (cache_.isNull() && !size().isEmpty()) {
    cache_ = QPixmap(size() * ratio);
    cache_.setDevicePixelRatio(ratio);
    cache_.fill(Qt::transparent);
    QPainter painter(&cache_);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal m = margin();
    const QFontMetricsF metrics(look_.font);
    const qreal natural = metrics.horizontalAdvance(text_);
    const qreal room = width() - 2 * m;
    // Text 400 wide in 300 of room gets 0.75. In 150 of room the ratio is 0.375, but a
    // minimumScale of 0.5 wins and the text runs past its room.
    const qreal scale =
        natural > room && natural > 0 ? std::max(look_.minimumScale, room / natural) : 1.0;
    QPainterPath path;
    path.addText(0, metrics.ascent(), look_.font, text_);
    QTransform place;
    qreal x = m;
    if (look_.alignment & Qt::AlignHCenter) x = (width() - natural * scale) / 2;
    // Centres the scaled line height between the margins, so shrunken text does not stick to the
    // top.
    const qreal y = m + (height() - 2 * m - metrics.height() * scale) / 2;
    place.translate(x, y);
    place.scale(scale, scale);
    path = place.map(path);
    if (look_.heroAccent) {
      CMYHeroShadowModifier{*look_.heroAccent}.paint(painter, path, Appearance::dark);
    } else {
      if (look_.glow) paintSoftShadow(painter, path, *look_.glow, look_.glowRadius);
      painter.fillPath(path, look_.color);
    }
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, cache_);
}

}  // namespace glimra
