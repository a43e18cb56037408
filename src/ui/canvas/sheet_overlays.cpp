/*
 * Paints the sheet's paper and the marks laid over it, each draw() turning its struct's fields
 * into painter calls in sheet points. Marks that keep their size on screen divide their lengths by
 * the zoom; the crosshair, the drag highlight and the paper border do not, so they grow with the
 * sheet. Pens come from strokePen, and bordered shapes pass through insetByHalf to keep the stroke
 * inside their rectangle. Painter state is changed only between save() and restore(), so nothing
 * leaks into the next view drawn.
 */
#include "ui/canvas/sheet_overlays.h"

#include <QPen>
#include <algorithm>

#include "model/sheet_units.h"

namespace glimra {
namespace {

constexpr double kMinimumZoom = 0.1;
constexpr double kBackgroundImageOpacity = 0.85;
constexpr double kPaperBorderWidth = 0.75;

QPen strokePen(const QColor& color, double width) {
  QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  return pen;
}

// A dash pattern in lengths of the painter's units; Qt measures dashes in line widths.
void setDashes(QPen& pen, double dash, double gap) {
  // The pen must already have its final, non-zero width, since a later change would stretch the
  // dashes. At zoom 2 a 4 / z dash is 2 points and the pen 0.5, which gives 4 line widths.
  pen.setDashPattern({dash / pen.widthF(), gap / pen.widthF()});
}

// A stroke is centred on its path: for a width of 2 on an edge at 0, the path moves to 1 and the
// ink covers 0 to 2.
QRectF insetByHalf(const QRectF& rect, double width) {
  return rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
}

}  // namespace

void SnapGuideView::draw(QPainter& painter) const {
  if (guides.empty()) return;
  // The floor keeps the divisions below finite at a zoom of zero.
  const double z = std::max(zoomScale, kMinimumZoom);
  const Color& magenta = Color::cmyMagenta();
  // A guide is a line with flat ends across the whole sheet, drawn as the rectangle it
  // covers, on whole pixels. A tall one is filled in pieces of a few dozen device rows: the
  // painter hands a fill of many rows to its worker threads, whose wake-up costs more than
  // the fill, and a drag draws the guides every frame.
  const double rowsPerPiece = 48;
  // The vertical scale in device pixels per point, without the sign of a flipped painter. At scale
  // 2 a piece is 24 points tall; the lower bound avoids a division by zero.
  const double scale = std::max(std::abs(painter.deviceTransform().m22()), 1e-6);
  const double piece = rowsPerPiece / scale;
  const auto fill = [&](const QRectF& band, const QColor& color) {
    // The pieces meet without overlapping, because the colours are translucent and an overlap
    // would show as a darker stripe. The last piece is cut to what remains of the band.
    for (double top = band.top(); top < band.bottom(); top += piece) {
      painter.fillRect(QRectF(band.left(), top, band.width(), std::min(piece, band.bottom() - top)),
                       color);
    }
  };
  painter.save();
  // Antialiased pieces would each blend partly into the row where they meet and leave seams.
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const SnapGuide& guide : guides) {
    // The halo is laid over the line too, so the centre ends up at about 0.89 opacity: 1 - 0.15 *
    // 0.75.
    for (const auto& [width, opacity] : {std::pair{1.0, 0.85}, std::pair{3.0, 0.25}}) {
      const double w = width / z;
      const QRectF band = guide.axis == SnapGuide::Axis::vertical
                              ? QRectF(guide.position - w / 2, 0, w, sheetSize.height)
                              : QRectF(0, guide.position - w / 2, sheetSize.width, w);
      fill(band, magenta.withOpacity(opacity).resolved(Appearance::light));
    }
  }
  painter.restore();
}

void CornerTicks::draw(QPainter& painter) const {
  const double z = std::max(zoomScale, kMinimumZoom);
  const double l = 8 / z;
  const double w = sheetSize.width, h = sheetSize.height;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(
      strokePen(Color::cmyMagenta().withOpacity(0.75).resolved(Appearance::light), 1 / z));
  // Each pair starts at a corner and runs inwards along both edges; half of each stroke's width
  // falls outside the sheet.
  const QLineF ticks[] = {{0, 0, l, 0}, {0, 0, 0, l},     {w, 0, w - l, 0}, {w, 0, w, l},
                          {0, h, l, h}, {0, h, 0, h - l}, {w, h, w - l, h}, {w, h, w, h - l}};
  for (const QLineF& tick : ticks) painter.drawLine(tick);
  painter.restore();
}

void OriginCrosshair::draw(QPainter& painter) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(strokePen(Color::cmyMagenta().withOpacity(0.4).resolved(Appearance::light), 0.5));
  // Two of the four arms lie at negative coordinates, so a painter clipped to the sheet would lose
  // them.
  painter.drawLine(QLineF(-4, 0, 4, 0));
  painter.drawLine(QLineF(0, -4, 0, 4));
  painter.restore();
}

Rect SheetCutSafetyMarginOverlay::rect() const {
  const double top = 1.5 * kSheetPointsPerMM, bottom = 1.6 * kSheetPointsPerMM,
               side = 0.5 * kSheetPointsPerMM;
  // A sheet no wider than 1 mm or no taller than 3.1 mm gives a zero or negative size, which
  // draw() turns away.
  return {side, top, sheetSize.width - 2 * side, sheetSize.height - top - bottom};
}

void SheetCutSafetyMarginOverlay::draw(QPainter& painter) const {
  const double z = std::max(zoomScale, kMinimumZoom);
  const Rect margin = rect();
  // Written as negated comparisons so that a NaN size is refused as well.
  if (!(margin.width > 0) || !(margin.height > 0)) return;
  const QRectF line(margin.x, margin.y, margin.width, margin.height);
  // Dashing the whole line is not free: a repaint that does not reach it skips it.
  if (painter.hasClipping()) {
    const QRectF painted = painter.clipBoundingRect();
    // Two screen points to either side of the rectangle cover the 1 / z stroke and its soft edge.
    // The repaint is skipped when it lies wholly outside that band or wholly within its inner
    // side.
    const double reach = 2 / z;
    if (!painted.intersects(line.adjusted(-reach, -reach, reach, reach)) ||
        line.adjusted(reach, reach, -reach, -reach).contains(painted)) {
      return;
    }
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen = strokePen(Color::cmyMagenta().withOpacity(0.35).resolved(Appearance::light), 1 / z);
  setDashes(pen, 4 / z, 4 / z);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(insetByHalf(line, 1 / z));
  painter.restore();
}

void MarqueeView::draw(QPainter& painter) const {
  const double z = std::max(zoomScale, kMinimumZoom);
  const QRectF box(rect.x, rect.y, rect.width, rect.height);
  const Color& cyan = Color::cmyCyan();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(box, cyan.withOpacity(0.05).resolved(Appearance::light));
  QPen pen = strokePen(cyan.withOpacity(0.8).resolved(Appearance::light), 1 / z);
  setDashes(pen, 4 / z, 3 / z);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(insetByHalf(box, 1 / z));
  painter.restore();
}

void SheetDragOverHighlight::draw(QPainter& painter) const {
  if (opacity <= 0) return;
  const QRectF sheet(0, 0, sheetSize.width, sheetSize.height);
  const Color& cyan = Color::cmyCyan();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Multiplied so that an opacity set by the caller still counts: 0.5 on a painter at 0.8 draws at
  // 0.4.
  painter.setOpacity(painter.opacity() * opacity);
  QPen pen = strokePen(cyan.resolved(Appearance::light), 2);
  setDashes(pen, 6, 4);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(insetByHalf(sheet, 2));
  painter.fillRect(sheet, cyan.withOpacity(0.06).resolved(Appearance::light));
  painter.restore();
}

void SheetBackground::draw(QPainter& painter) const {
  const QRectF sheet(0, 0, sheetSize.width, sheetSize.height);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(sheet, Color::paperWhite().resolved(appearance));
  if (color) {
    painter.fillRect(sheet, color->resolved(appearance));
  } else if (image && !image->isNull()) {
    // Covers the sheet keeping its proportions, centred and cut off at the edges.
    const QSizeF size = image->deviceIndependentSize();
    // The larger ratio leaves no gap: a 200 x 100 image on a 100 x 100 sheet takes scale 1, not
    // 0.5, and loses 50 points at each side.
    const double scale = std::max(sheet.width() / size.width(), sheet.height() / size.height());
    const QSizeF drawn = size * scale;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(sheet, Qt::IntersectClip);
    painter.setOpacity(painter.opacity() * kBackgroundImageOpacity);
    painter.drawImage(
        QRectF(sheet.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), *image);
    // Ends the image's clip and opacity, so the border below is drawn without them.
    painter.restore();
  }
  painter.setPen(strokePen(Color::themeInkWashStrong().resolved(appearance), kPaperBorderWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(insetByHalf(sheet, kPaperBorderWidth));
  painter.restore();
}

}  // namespace glimra
