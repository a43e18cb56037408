/*
 * Draws one group's header from back to front: an optional drag shadow, the glass plate, the
 * accent bar, the symbols and texts, then a highlight border. The contents are laid out from both
 * ends: a running x moves right past the chevron and folder, the count is set against the right
 * edge, and the name column gets the space left between. Painting changes none of the view's own
 * fields, and the symbol images come from the caller's source.
 */
#include "ui/mainwindow/library_group_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/color.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/glass_shape.h"
#include "ui/kit/soft_shadow.h"

namespace glimra {
namespace {

constexpr double kPaddingX = 8;
constexpr double kLabelLeading = 4;
constexpr double kSpacing = 8;
constexpr double kChevronWidth = 10;

QPainterPath roundedPath(const QRectF& rect, double radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

}  // namespace

void LibraryGroupView::paint(QPainter& painter, const QRectF& rect, Appearance appearance,
                             const SymbolSource& symbols) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The shadow goes down before the glass, so the plate covers its middle.
  if (isDragging) {
    paintSoftShadow(painter, roundedPath(rect, kCornerRadius),
                    Color::cmyMagenta().withOpacity(0.28).resolved(appearance), 8, {0, 3});
  }
  paintGlass(painter, GlassShape::chrome(rect, kCornerRadius), appearance);

  // The accent bar: cyan while open, a faint magenta while closed.
  const QRectF bar(rect.left() + 5, rect.center().y() - 11, 4, 22);
  painter.setPen(Qt::NoPen);
  painter.setBrush(expanded ? Color::cmyCyan().resolved(appearance)
                            : Color::cmyMagenta().withOpacity(0.45).resolved(appearance));
  painter.drawRoundedRect(bar, 2, 2);

  const QColor secondary = Color::themeTextSecondary().resolved(appearance);
  double x = rect.left() + kPaddingX + kLabelLeading;
  const double middle = rect.center().y();

  const QImage chevron = symbols(QStringLiteral("chevron.right"), 9, secondary);
  // Moving the origin to the chevron's centre makes the quarter turn spin it in place, from
  // pointing right to pointing down. The inner save and restore keep that transform off the folder
  // and texts.
  painter.save();
  painter.translate(x + kChevronWidth / 2, middle);
  if (expanded) painter.rotate(90);
  painter.drawImage(QRectF(-4.5, -4.5, 9, 9), chevron);
  painter.restore();
  x += kChevronWidth + kSpacing;

  const QColor folderColor = isDropTargeted ? Color::cmyCyan().resolved(appearance) : secondary;
  painter.drawImage(QRectF(x, middle - 6.5, 13, 13),
                    symbols(QStringLiteral("folder"), 13, folderColor));
  x += 13 + kSpacing;

  // The count on the right, then the name column in the space left between.
  const QFont countFont = monoFont(12, QFont::Normal);
  // The count is measured first because its width decides how much room the name gets.
  const QString countText = QString::number(count);
  const double countWidth = QFontMetricsF(countFont).horizontalAdvance(countText);
  const double right = rect.right() - kPaddingX;
  painter.setFont(countFont);
  painter.setPen(Color::primary(0.35).resolved(appearance));
  painter.drawText(QRectF(right - countWidth, rect.top(), countWidth, rect.height()),
                   Qt::AlignVCenter | Qt::AlignRight, countText);

  // With a header 200 wide at left 0, x is 51 here and right is 192, so a count 14 wide leaves
  // 119. The clamp keeps a narrow header from giving a negative width.
  const double columnWidth = std::max(0.0, right - countWidth - kSpacing - x);
  const QFont captionFont = monoFont(10, QFont::DemiBold);
  const QFont nameFont = systemFont(14, QFont::Medium);
  const double captionHeight = QFontMetricsF(captionFont).height();
  const double nameHeight = QFontMetricsF(nameFont).height();
  // Centres caption and name as one block with a gap of 1: heights of 13 and 18 put the top 16
  // above the middle.
  const double top = middle - (captionHeight + 1 + nameHeight) / 2;
  painter.setFont(captionFont);
  painter.setPen(Color::cmyMagenta().withOpacity(0.8).resolved(appearance));
  painter.drawText(QRectF(x, top, columnWidth, captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Group"));
  painter.setFont(nameFont);
  painter.setPen(Color::primary(0.85).resolved(appearance));
  painter.drawText(QRectF(x, top + captionHeight + 1, columnWidth, nameHeight),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(nameFont).elidedText(name, Qt::ElideRight, columnWidth));

  // A stroke straddles its path, so insetting by half its width keeps the border inside the
  // header; the radius shrinks by the same 0.75 to keep the corners parallel.
  const double borderWidth = 1.5;
  const QRectF border =
      rect.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
  if (isReorderTarget || isDropTargeted) {
    // The reorder colour wins when both flags are set, though the folder still turns cyan.
    const QColor color = isReorderTarget ? Color::cmyMagenta().withOpacity(0.8).resolved(appearance)
                                         : Color::cmyCyan().withOpacity(0.7).resolved(appearance);
    painter.setPen(QPen(color, borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(border, kCornerRadius - 0.75, kCornerRadius - 0.75);
  }
  painter.restore();
}

}  // namespace glimra
