/*
 * Draws a single text in a theme colour, shrunk or cut to the width it gets. The setters change
 * what the size hints and paintEvent read, and call updateGeometry() when the hint may change,
 * update() when the drawing does. The two subclasses only preset font, tracking, colour and
 * capitals.
 */
#include "ui/kit/themed_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "ui/kit/fitted_text.h"

namespace glimra {
namespace {

QFont tracked(QFont font, qreal spacing) {
  font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
  return font;
}

}  // namespace

ThemedLabel::ThemedLabel(const QString& text, const QFont& font, Color color, QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(std::move(color)) {
  // Fixed vertically, so the height follows sizeHint(): the font's height plus the top padding.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ThemedLabel::setText(const QString& text) {
  // Refreshes hand the same text again and again (a drag, every frame): only a new one is
  // laid out and drawn.
  const QString next = shown(text);
  // Compared in the form text_ is kept in, after shown().
  if (next == text_) return;
  text_ = next;
  updateGeometry();
  update();
}

void ThemedLabel::showInCapitals() {
  capitals_ = true;
  // The constructor stores its text as given, so it is converted here; later texts pass through
  // shown() in setText(). The original spelling is not kept.
  text_ = shown(text_);
  updateGeometry();
}

void ThemedLabel::setMinimumScale(qreal scale) {
  minimumScale_ = scale;
  updateGeometry();
}

void ThemedLabel::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  // Alignment plays no part in the size hints, so a repaint is enough.
  update();
}

void ThemedLabel::setTopPadding(int padding) {
  topPadding_ = padding;
  updateGeometry();
}

QSize ThemedLabel::sizeHint() const {
  const QFontMetricsF metrics(font_);
  // Rounded up, so that a text 41.2 wide gets 42 and is not squeezed for a fraction of a pixel.
  return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))),
               static_cast<int>(std::ceil(metrics.height())) + topPadding_);
}

QSize ThemedLabel::minimumSizeHint() const {
  // A label that may shrink or be cut can be squeezed; one that may not keeps its width.
  QSize size = sizeHint();
  if (minimumScale_ < 1) size.setWidth(0);
  return size;
}

void ThemedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // Resolved at each paint, so the colour follows the look the label has at that moment.
  painter.setPen(color_.resolved(appearanceOf(*this)));
  const QRectF area = QRectF(rect()).adjusted(0, topPadding_, 0, 0);
  const FittedText fitted = FittedText::fit(font_, text_, area.width(), minimumScale_);
  fitted.draw(painter, font_, area, alignment_);
}

EyebrowLabel::EyebrowLabel(const QString& text, QWidget* parent)
    : ThemedLabel(text, tracked(monoFont(10, QFont::Medium), 1.2), Color::primary(0.55), parent) {
  showInCapitals();
}

InspectorSubheader::InspectorSubheader(const QString& text, QWidget* parent)
    : ThemedLabel(text, tracked(monoFont(9, QFont::Medium), 1.0), Color::themeTextMuted(), parent) {
  showInCapitals();
  setTopPadding(2);
}

}  // namespace glimra
