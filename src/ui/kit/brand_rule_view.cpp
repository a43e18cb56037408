/*
 * Paints a thin strip of three adjoining colour segments, working out their positions from the
 * current width at every paint, so a resize or a change of look needs no stored layout.
 */
#include "ui/kit/brand_rule_view.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace glimra {

BrandRuleView::BrandRuleView(bool reversed, QWidget* parent)
    : QWidget(parent), reversed_(reversed) {
  // Widgets have whole-pixel heights; the 1.5 pt line is drawn centred in two.
  setFixedHeight(static_cast<int>(std::ceil(lineHeight)));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::array<BrandRuleView::Segment, 3> BrandRuleView::segments(qreal width, bool reversed) {
  // At width 300 the segments start at 0, 192 and 264. Below 108 the first vanishes and the others
  // keep their widths, running past the right edge.
  const qreal flexible = std::max<qreal>(width - 72 - 36, 0);
  const Color& first = reversed ? Color::cmyYellow() : Color::cmyMagenta();
  const Color& second = reversed ? Color::cmyMagenta() : Color::cmyCyan();
  const Color& third = reversed ? Color::cmyCyan() : Color::cmyYellow();
  return {{{0, flexible, first}, {flexible, 72, second}, {flexible + 72, 36, third}}};
}

void BrandRuleView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setOpacity(opacity);
  const Appearance appearance = appearanceOf(*this);
  // With the height fixed at 2, this leaves 0.25 above and below the line.
  const qreal top = (height() - lineHeight) / 2;
  for (const Segment& segment : segments(width(), reversed_)) {
    painter.fillRect(QRectF(segment.x, top, segment.width, lineHeight),
                     segment.color.resolved(appearance));
  }
}

}  // namespace glimra
