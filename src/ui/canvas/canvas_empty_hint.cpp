/*
 * Paints a symbol and two lines of text as one column centred on the sheet. The column's height is
 * measured first, to place its top and to skip painting when the clip misses it. After that a
 * running top coordinate moves down as each row is drawn, so the rows must be drawn in their order
 * on screen.
 */
#include "ui/canvas/canvas_empty_hint.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "ui/kit/fitted_text.h"
#include "ui/kit/symbol_image.h"

namespace glimra {
namespace {

constexpr double kSpacing = 10;
constexpr double kSymbolSize = 36;
constexpr double kTitleSize = 12;
constexpr double kSubtitleSize = 10;

QColor black(double opacity) {
  QColor color(Qt::black);
  color.setAlphaF(float(opacity));
  return color;
}

}  // namespace

QString CanvasEmptyHint::title(bool sheetCuts) {
  return sheetCuts ? QStringLiteral("Drag stickers here") : QStringLiteral("Drag images here");
}

QString CanvasEmptyHint::subtitle() {
  return QStringLiteral("or use the Auto-Pack Sheet button");
}

void CanvasEmptyHint::draw(QPainter& painter) const {
  const QFont titleFont = systemFont(kTitleSize, QFont::Medium);
  const QFont subtitleFont = systemFont(kSubtitleSize, QFont::Normal);
  const QFontMetricsF titleMetrics(titleFont);
  const QFontMetricsF subtitleMetrics(subtitleFont);
  // Three rows have two gaps between them. The gap that the line helper adds after the last row is
  // not counted, as nothing follows it.
  const double height =
      kSymbolSize + kSpacing + titleMetrics.height() + kSpacing + subtitleMetrics.height();
  const double centreX = sheetSize.width / 2;
  double top = (sheetSize.height - height) / 2;
  // A repaint of a small part elsewhere (the animations over the canvas) leaves it alone.
  if (painter.hasClipping() &&
      !painter.clipBoundingRect().intersects(QRectF(0, top, sheetSize.width, height))) {
    return;
  }

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The symbol is drawn for the pixels it lands on, so it stays sharp at any zoom.
  const QTransform device = painter.deviceTransform();
  // The length of the transformed x unit vector gives the scale even when the painter is rotated:
  // a plain scale by 3 gives 3. The floor of 1 keeps a zoomed-out symbol from being requested
  // below its nominal resolution.
  const double pixelsPerPoint = std::max(1.0, std::hypot(device.m11(), device.m12()));
  const QImage symbol =
      symbolImage(QStringLiteral("square.dashed"), kSymbolSize, black(0.22), pixelsPerPoint);
  if (!symbol.isNull()) {
    painter.drawImage(QRectF(centreX - kSymbolSize / 2, top, kSymbolSize, kSymbolSize), symbol);
  }
  // The top moves on even when no symbol image was available, so the text keeps its place.
  top += kSymbolSize + kSpacing;

  const auto line = [&](const QString& text, const QFont& font, const QFontMetricsF& metrics,
                        double opacity) {
    painter.setFont(font);
    painter.setPen(black(opacity));
    // drawText takes the baseline, so the ascent is added to the row's top. Half the text's
    // advance is taken off the centre to centre the line.
    painter.drawText(QPointF(centreX - metrics.horizontalAdvance(text) / 2, top + metrics.ascent()),
                     text);
    top += metrics.height() + kSpacing;
  };
  line(title(sheetCuts), titleFont, titleMetrics, 0.35);
  line(subtitle(), subtitleFont, subtitleMetrics, 0.25);
  painter.restore();
}

}  // namespace glimra
