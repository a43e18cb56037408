/*
 * Draws the card and fades its tint from one content to the next. setContent() keeps the last
 * content in previous_, takes over the new one and may run fade_ from 0 to 1, each step of which
 * stores progress_ and asks for a repaint. paintEvent() uses progress_ for nothing but the blend
 * of the two tints, so the words and the icon's shape change at once while the tinted parts fade.
 */
#include "ui/inspector/inspector_context_header_view.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "ui/kit/appearance.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/symbol_image.h"

namespace glimra {

namespace {

QFont subtitleFont() {
  QFont font = monoFont(9, QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  return font;
}

// Scales the alpha the colour already has instead of replacing it: a tint at alpha 0.5, given 0.2,
// ends at 0.1.
QColor withAlpha(QColor color, qreal alpha) {
  color.setAlphaF(color.alphaF() * alpha);
  return color;
}

}  // namespace

// Moves each channel in a straight line from one colour to the other; t is not clamped. A red of
// 0.2 on its way to 0.6 is 0.3 at t = 0.25.
QColor blend(const QColor& from, const QColor& to, qreal t) {
  return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                          from.greenF() + (to.greenF() - from.greenF()) * t,
                          from.blueF() + (to.blueF() - from.blueF()) * t,
                          from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

InspectorContextHeaderView::InspectorContextHeaderView(QWidget* parent)
    : QWidget(parent), fade_(new QVariantAnimation(this)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(sizeHint().height());
  fade_->setDuration(180);
  fade_->setEasingCurve(QEasingCurve::InOutQuad);
  fade_->setStartValue(0.0);
  fade_->setEndValue(1.0);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    progress_ = value.toReal();
    update();
  });
}

void InspectorContextHeaderView::setContent(const InspectorContextHeader& content, bool animated) {
  if (content == content_) return;
  // Decided before content_ is overwritten, because it compares the old content with the new. A
  // change of icon or subtitle alone does not fade.
  const bool fades = animated && (content.title != content_.title || content.tint != content_.tint);
  previous_ = content_;
  content_ = content;
  setToolTip(content.title);
  // Ends a fade still running from an earlier change. With progress_ at 1 the new tint shows in
  // full, unless a new fade starts below.
  fade_->stop();
  progress_ = 1;
  if (fades) {
    progress_ = 0;
    fade_->start();
  }
  update();
}

bool InspectorContextHeaderView::isAnimating() const {
  return fade_->state() == QAbstractAnimation::Running;
}

QSize InspectorContextHeaderView::sizeHint() const {
  return {240, 50};
}

void InspectorContextHeaderView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = appearanceOf(*this);
  const QColor tint =
      blend(previous_.tint.resolved(appearance), content_.tint.resolved(appearance), progress_);
  const QRectF bounds(rect());

  QLinearGradient band(0, 0, bounds.width(), 0);
  band.setColorAt(0, withAlpha(tint, 0));
  band.setColorAt(0.5, withAlpha(tint, 0.2));
  band.setColorAt(1, withAlpha(tint, 0));
  painter.fillRect(bounds, band);
  painter.fillRect(QRectF(0, 0, bounds.width(), 0.5), withAlpha(tint, 0.18));
  painter.fillRect(QRectF(0, bounds.height() - 0.5, bounds.width(), 0.5), withAlpha(tint, 0.18));

  // At the fixed height of 50 the tile sits 10 from the top and ends at x = 42, so the text starts
  // at 54; a card 240 wide leaves it 174.
  const QRectF tile(12, (bounds.height() - 30) / 2, 30, 30);
  QPainterPath tilePath;
  tilePath.addRoundedRect(tile, 8, 8);
  painter.fillPath(tilePath, withAlpha(tint, 0.12));
  const QImage icon = symbolImage(content_.icon, 13, tint, devicePixelRatioF());
  painter.drawImage(QRectF(tile.center().x() - 6.5, tile.center().y() - 6.5, 13, 13), icon);

  const qreal textLeft = tile.right() + 12;
  const qreal textWidth = bounds.width() - textLeft - 12;
  const QFont titleFont = systemFont(13, QFont::DemiBold);
  const QFont subFont = subtitleFont();
  const qreal titleHeight = QFontMetricsF(titleFont).height();
  // Without a subtitle this is 0, which centres the title alone.
  const qreal subHeight = content_.subtitle ? QFontMetricsF(subFont).height() : 0;
  const qreal top = (bounds.height() - titleHeight - subHeight) / 2;

  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(titleFont);
  const QString title =
      QFontMetricsF(titleFont).elidedText(content_.title, Qt::ElideMiddle, textWidth);
  painter.drawText(QRectF(textLeft, top, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   title);
  if (content_.subtitle) {
    painter.setPen(withAlpha(tint, 0.85));
    painter.setFont(subFont);
    const QString subtitle =
        QFontMetricsF(subFont).elidedText(content_.subtitle->toUpper(), Qt::ElideRight, textWidth);
    painter.drawText(QRectF(textLeft, top + titleHeight, textWidth, subHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, subtitle);
  }
}

}  // namespace glimra
