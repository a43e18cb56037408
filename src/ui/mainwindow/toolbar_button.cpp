/*
 * Sizes and paints a toolbar button that can switch between symbol only and symbol with title. The
 * size hint and the painting use the same metrics and title font, so a change to one must be
 * matched in the other or the title stops fitting.
 */
#include "ui/mainwindow/toolbar_button.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

#include "ui/kit/appearance.h"
#include "ui/kit/color.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/hover_repaint.h"
#include "ui/kit/key_step.h"
#include "ui/kit/symbol_image.h"

namespace glimra {

namespace {
constexpr qreal kSymbolSize = 14;
constexpr qreal kTitleSpacing = 5;
constexpr qreal kLabelPadding = 12;
}  // namespace

ToolbarButton::ToolbarButton(const QString& title, const QString& symbol, const QString& help,
                             QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol) {
  setText(title);
  setToolTip(help);
  setAccessibleName(title);
  // Tab reaches it; a click leaves the keys where they were (on the canvas, say).
  setFocusPolicy(Qt::TabFocus);
  repaintOnHover(*this);
  // With a fixed policy the layout uses the size hint as it is and never stretches the button.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont ToolbarButton::titleFont() const {
  QFont font = this->font();
  font.setPixelSize(11);
  font.setWeight(QFont::Medium);
  return font;
}

void ToolbarButton::setShowsLabel(bool showsLabel) {
  if (showsLabel == showsLabel_) return;
  showsLabel_ = showsLabel;
  // The size hint depends on the mode, so the layout must ask again; a repaint alone would keep
  // the old width.
  updateGeometry();
  update();
}

QSize ToolbarButton::sizeHint() const {
  if (!showsLabel_) return {height, height};
  const qreal titleWidth = QFontMetricsF(titleFont()).horizontalAdvance(text());
  // Rounding up keeps the title whole: a title 24.3 wide gives 12 + 14 + 5 + 24.3 + 12 = 67.3, so
  // 68.
  const qreal width = kLabelPadding + kSymbolSize + kTitleSpacing + titleWidth + kLabelPadding;
  return {static_cast<int>(std::ceil(width)), height};
}

void ToolbarButton::keyPressEvent(QKeyEvent* event) {
  // Keys not taken as a Return click go on to the base class, which handles Space.
  if (!clickedByReturn(*this, *event)) QAbstractButton::keyPressEvent(event);
}

void ToolbarButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance look = appearanceOf(*this);
  const QRectF bounds = rect();
  // Being down also counts, so a press with Space shows the capsule without the pointer; the ink
  // below brightens only under the pointer.
  if (underMouse() || isDown()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 26));
    painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
  }
  const QColor ink =
      (underMouse() ? Color::primary(1) : Color::themeTextSecondary()).resolved(look);
  const QImage image = symbolImage(symbol_, kSymbolSize, ink, devicePixelRatioF());
  // Alone in the 29-wide square, the symbol starts at (29 - 14) / 2 = 7.5.
  const qreal symbolX = showsLabel_ ? kLabelPadding : (bounds.width() - kSymbolSize) / 2;
  const QRectF symbolRect(symbolX, (bounds.height() - kSymbolSize) / 2, kSymbolSize, kSymbolSize);
  if (!image.isNull()) painter.drawImage(symbolRect, image);
  paintFocusRing(painter, *this, bounds.height() / 2);
  if (!showsLabel_) return;
  painter.setFont(titleFont());
  painter.setPen(ink);
  // The title starts at 12 + 14 + 5 = 31 and may use everything up to the right edge, padding
  // included.
  const QRectF titleRect(symbolRect.right() + kTitleSpacing, 0,
                         bounds.width() - symbolRect.right() - kTitleSpacing, bounds.height());
  painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, text());
}

}  // namespace glimra
