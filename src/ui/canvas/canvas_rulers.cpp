/*
 * Paints the two rulers and their corner square, either directly or from two cached images. One
 * routine draws both rulers by swapping coordinates, after the painter has been moved to the
 * ruler's own origin. The cache redraws its images when something that affects their look changes,
 * and otherwise only copies them to the sheet's current position. Images that would be too large
 * bypass the cache.
 */
#include "ui/canvas/canvas_rulers.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <cmath>
#include <numbers>

#include "model/sheet_units.h"
#include "ui/canvas/ruler_ticks.h"
#include "ui/kit/color.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/glass_shape.h"

namespace glimra {
namespace {

constexpr double kFaceOpacity = 0.96;
constexpr double kInnerBorderOpacity = 0.55;
constexpr double kInnerBorderWidth = 0.7;
constexpr double kBaselineOpacity = 0.55;
constexpr double kBaselineWidth = 0.8;
constexpr double kHalfTickOpacity = 0.72;
constexpr double kQuarterTickOpacity = 0.42;
constexpr double kCornerRadius = 4;
constexpr double kCornerStrokeOpacity = 0.45;
constexpr double kCornerStrokeWidth = 0.8;
constexpr double kLabelSize = 9;
// Strips longer than this are not kept: the rulers are drawn directly.
constexpr double kMaximumStripPixels = 16384;

// Where each tick reaches, as a share of the depth measured from the outer edge.
double tickReach(RulerTick::Kind kind) {
  // A smaller share means a longer tick, since ticks start at the inner edge. At a depth of 24 an
  // inch tick ends 7.68 from the outer edge and is 16.32 long.
  switch (kind) {
    case RulerTick::Kind::inch:
      return 0.32;
    case RulerTick::Kind::half:
      return 0.56;
    case RulerTick::Kind::quarter:
      return 0.72;
  }
  return 1;
}

struct RulerColors {
  QColor accent;
  QColor face;
  QColor innerBorder;
  QColor quarter;

  static RulerColors of(Appearance appearance) {
    const Color& accent = appearance == Appearance::dark ? Color::cmyCyan() : Color::cmyMagenta();
    return {accent.resolved(appearance),
            Color::themeCanvas().withOpacity(kFaceOpacity).resolved(appearance),
            Color::themeGlassStroke().withOpacity(kInnerBorderOpacity).resolved(appearance),
            Color::themeTextSecondary().withOpacity(kQuarterTickOpacity).resolved(appearance)};
  }

  // Half ticks weaken the accent colour, while quarter ticks replace it with a colour that already
  // has its opacity applied.
  QPen tickPen(RulerTick::Kind kind) const {
    QColor color = accent;
    if (kind == RulerTick::Kind::half) color.setAlphaF(color.alphaF() * kHalfTickOpacity);
    if (kind == RulerTick::Kind::quarter) color = quarter;
    return QPen(color, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  }
};

// Multiplies the alpha instead of setting it, so a colour that is already translucent stays
// proportionally so.
QColor faded(QColor color, double opacity) {
  color.setAlphaF(color.alphaF() * opacity);
  return color;
}

// A text with its leading edge, vertically centred, at `anchor`.
void drawLeading(QPainter& painter, const QString& text, QPointF anchor) {
  const QFontMetricsF metrics(painter.font());
  // With an ascent of 9, a descent of 3 and an anchor at 10, the baseline is 13 and the text spans
  // 4 to 16, centred on 10.
  const double baseline = anchor.y() + (metrics.ascent() - metrics.descent()) / 2;
  painter.drawText(QPointF(anchor.x(), baseline), text);
}

// One ruler in its own frame: along x for the horizontal one (depth along y, the sheet
// below), and the vertical one drawn as its mirror about the diagonal.
void drawRuler(QPainter& painter, const RulerColors& colors, double length, double depth,
               double lengthInches, double zoom, bool vertical) {
  const QRectF frame = vertical ? QRectF(0, 0, depth, length) : QRectF(0, 0, length, depth);
  painter.save();
  // Cuts off labels and ticks that would run past the ruler's end. Intersecting keeps the clip the
  // caller has already set.
  painter.setClipRect(frame, Qt::IntersectClip);
  painter.fillRect(frame, colors.face);
  painter.fillRect(vertical ? QRectF(depth - kInnerBorderWidth, 0, kInnerBorderWidth, length)
                            : QRectF(0, depth - kInnerBorderWidth, length, kInnerBorderWidth),
                   colors.innerBorder);
  // (along, across) with `across` measured from the outer edge.
  const auto at = [&](double along, double across) {
    return vertical ? QPointF(across, along) : QPointF(along, across);
  };
  painter.setPen(QPen(faded(colors.accent, kBaselineOpacity), kBaselineWidth, Qt::SolidLine,
                      Qt::FlatCap, Qt::MiterJoin));
  painter.drawLine(at(0, depth - 0.5), at(length, depth - 0.5));

  painter.setFont(systemFont(kLabelSize, QFont::DemiBold));
  for (const RulerTick& tick : rulerTicks(lengthInches, zoom, length, vertical)) {
    painter.setPen(colors.tickPen(tick.kind));
    painter.drawLine(at(tick.at, depth), at(tick.at, tickReach(tick.kind) * depth));
    if (tick.kind != RulerTick::Kind::inch) continue;
    painter.setPen(colors.accent);
    if (vertical) {
      // Reads upwards, starting just above the tick.
      painter.save();
      // The origin is moved before the turn, so the offsets are in the ruler's unturned frame.
      // After the turn the text's x axis points up the screen.
      painter.translate(0.26 * depth, tick.at - 3);
      painter.rotate(-90);
      drawLeading(painter, rulerLabel(tick.inch), QPointF(0, 0));
      painter.restore();
    } else {
      drawLeading(painter, rulerLabel(tick.inch), QPointF(tick.at + 3, 0.25 * depth));
    }
  }
  painter.restore();
}

}  // namespace

void CanvasRulers::draw(QPainter& painter) const {
  const RulerColors colors = RulerColors::of(appearance);
  const double sheetWidth = sheetWidthInches * kSheetPointsPerInch * zoom;
  // Zoom scales the rulers' length only. The thickness is used as it stands, which keeps their
  // depth constant on screen.
  const double sheetHeight = sheetHeightInches * kSheetPointsPerInch * zoom;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);

  painter.save();
  // Shifted outwards by the thickness, so that the ruler's inner edge lies on the sheet's edge.
  painter.translate(sheetOrigin.x, sheetOrigin.y - thickness);
  drawRuler(painter, colors, sheetWidth, thickness, sheetWidthInches, zoom, false);
  painter.restore();

  painter.save();
  painter.translate(sheetOrigin.x - thickness, sheetOrigin.y);
  drawRuler(painter, colors, sheetHeight, thickness, sheetHeightInches, zoom, true);
  painter.restore();

  const QRectF corner(sheetOrigin.x - thickness, sheetOrigin.y - thickness, thickness, thickness);
  QPainterPath square;
  square.addRoundedRect(corner, kCornerRadius, kCornerRadius);
  painter.fillPath(square, materialColor(GlassShape::Material::ultraThin).resolved(appearance));
  // A stroke is centred on its path, so moving the path in by half the width keeps the line inside
  // the square. The radius shrinks by the same amount to keep the curves parallel.
  const double inset = kCornerStrokeWidth / 2;
  painter.setPen(QPen(faded(colors.accent, kCornerStrokeOpacity), kCornerStrokeWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(corner.adjusted(inset, inset, -inset, -inset), kCornerRadius - inset,
                          kCornerRadius - inset);
  painter.restore();
}

void CanvasRulerCache::draw(QPainter& painter, const CanvasRulers& rulers) {
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const double th = rulers.thickness;
  const double width = th + rulers.sheetWidthInches * kSheetPointsPerInch * rulers.zoom;
  const double height = rulers.sheetHeightInches * kSheetPointsPerInch * rulers.zoom;
  // The limit is in device pixels: at a ratio of 2, a width of 8192 points already reaches it and
  // is drawn directly. The negated comparisons send NaN the same way.
  if (!(width * ratio < kMaximumStripPixels) || !(height * ratio < kMaximumStripPixels) ||
      !(height > 0)) {
    rulers.draw(painter);
    return;
  }
  // The sheet's origin is left out of the key, so panning reuses the strips. A new field of the
  // rulers that changes their look must be added here, or stale strips will be shown.
  const Key key{
      rulers.zoom, rulers.sheetWidthInches, rulers.sheetHeightInches, rulers.appearance, th, ratio};
  if (key_ != key) {
    // Both strips are drawn with the sheet's corner at (th, th) of the top strip's frame.
    CanvasRulers local = rulers;
    local.sheetOrigin = {th, th};
    const auto strip = [&](QSizeF size, QPointF shift) {
      // The image is sized in device pixels, and its ratio is set before the painter opens so that
      // drawing stays in points.
      QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(ratio);
      // A new QImage has uninitialised pixels, so it must be cleared before anything translucent
      // is painted on it.
      image.fill(Qt::transparent);
      QPainter p(&image);
      p.translate(-shift);
      local.draw(p);
      return image;
    };
    // Rounded up so that a fractional last point of the ruler is not cut off.
    top_ = strip(QSizeF(std::ceil(width), th), QPointF(0, 0));
    // Shifted up by the thickness, this strip begins at the sheet's top edge and leaves the corner
    // square to the top strip.
    left_ = strip(QSizeF(th, std::ceil(height)), QPointF(0, th));
    key_ = key;
  }
  // Rounds to whole device pixels to keep the copied lines crisp: at a ratio of 2, 10.3 becomes
  // 10.5.
  const auto snap = [ratio](double v) { return std::round(v * ratio) / ratio; };
  const QPointF corner(snap(rulers.sheetOrigin.x - th), snap(rulers.sheetOrigin.y - th));
  painter.drawImage(corner, top_);
  painter.drawImage(corner + QPointF(0, th), left_);
}

}  // namespace glimra
