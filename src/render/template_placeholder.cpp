/*
 * Makes the picture of an empty template slot as PNG. templatePlaceholderPNG settles the canvas
 * size, then covers the canvas with the bundled picture through drawAspectFill or, when that
 * picture is null, has drawCard paint a card. The card's measures are fractions of its shorter
 * side, so its proportions hold as it grows. A null symbol is merely left off the card, so neither
 * resource is needed for the call to succeed.
 */
#include "render/template_placeholder.h"

#include <QFont>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

#include "model/image_file_bytes.h"
#include "render/png_data.h"
#include "render/render_resources.h"

namespace glimra {
namespace {

QColor grey(double level) {
  return QColor::fromRgbF(static_cast<float>(level), static_cast<float>(level),
                          static_cast<float>(level));
}

// One point is one pixel, so sizes given in points (font, symbol) land on the pixel grid as
// the numbers say.
constexpr int kDotsPerMeterAt72DPI = 2835;
// The placeholder is a thumbnail-sized picture; anything asked larger is a mistake.
constexpr int kMaximumCanvasSide = 16384;

int roundedPixels(double value) {
  return static_cast<int>(std::round(value));
}

// With a shorter side of 200 the border sits 8 pixels in and is 2.4 wide, its dashes are 10 on and
// 7 off, and the caption is 14 points high.
void drawCard(QPainter& painter, int width, int height, const QImage& symbol) {
  const double s = std::min(width, height);
  painter.fillRect(QRect(0, 0, width, height), grey(0.9));

  const double inset = 0.04 * s;
  const double lineWidth = std::max(1.0, 0.012 * s);
  QPen border(grey(0.62), lineWidth);
  // The painter counts dashes in line widths.
  border.setDashPattern({0.05 * s / lineWidth, 0.035 * s / lineWidth});
  painter.setPen(border);
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(inset, inset, width - 2 * inset, height - 2 * inset), 0.05 * s,
                          0.05 * s);

  // The symbol is raised by 0.084 of the shorter side, 16.8 pixels at 200; a null one leaves the
  // rest of the card as it is.
  if (!symbol.isNull()) {
    // Centred across, a little above the middle, so the caption fits below it.
    const QPointF topLeft((width - symbol.width()) / 2.0,
                          (height - symbol.height()) / 2.0 - 0.7 * 0.12 * s);
    painter.drawImage(topLeft, symbol);
  }

  QFont font;
  // Relies on the 72 dpi that templatePlaceholderPNG gives the canvas; at another density the
  // caption would no longer keep its proportion to the card.
  font.setPointSizeF(0.07 * s);
  font.setWeight(QFont::Medium);
  painter.setFont(font);
  painter.setPen(grey(0.55));
  // On a 200 x 200 card the caption box starts at (16, 104.8) and measures 168 x 33.6, just below
  // the middle.
  const QRectF caption(2 * inset, height / 2.0 + 0.2 * 0.12 * s, width - 4 * inset, 1.4 * 0.12 * s);
  painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   QStringLiteral("Double-click to add image"));
}

}  // namespace

QImage tintedSymbolImage(const QColor& colour, double pointSize) {
  QSvgRenderer renderer(RenderResources::photoSymbolPath());
  if (!renderer.isValid()) return {};
  // Rounded up, so the bitmap is not smaller than asked: 20.2 gives 21, and 3 gives the minimum of
  // 8.
  const int side = static_cast<int>(std::ceil(std::max(8.0, pointSize)));
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // Only the coverage of this drawing outlasts the tint below, so the colours in the SVG itself do
  // not matter.
  renderer.render(&painter, QRectF(0, 0, side, side));
  // The colour stays only where the symbol is drawn.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), colour);
  // Ended by hand so that the drawing is complete and the image released before it is returned.
  painter.end();
  return image;
}

QImage placeholderResourceImage() {
  // Decoded from memory, as every image file is (image_file_bytes.h).
  const auto bytes = ImageFileBytes::read(RenderResources::templatePlaceholderPath());
  if (!bytes) return {};
  // Data that cannot be decoded also gives a null image, which the caller treats like an absent
  // file.
  return QImage::fromData(*bytes);
}

void drawAspectFill(QPainter& painter, const QImage& image, const QRectF& rect) {
  // Keeps the divisions below from dividing by zero.
  if (image.width() <= 0 || image.height() <= 0) {
    painter.drawImage(rect, image);
    return;
  }
  // The larger ratio covers both sides. A 100 x 50 image in an 80 x 80 rect has ratios 0.8 and
  // 1.6; 1.6 makes it 160 x 80, hanging over by 40 on the left and right.
  const double scale = std::max(rect.width() / image.width(), rect.height() / image.height());
  const QSizeF size(image.width() * scale, image.height() * scale);
  painter.drawImage(QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size),
                    image);
}

std::optional<QByteArray> templatePlaceholderPNG(double width, double height, double maximumSide) {
  // Tested first, because converting a value that is not finite to int further down would be
  // undefined.
  if (!std::isfinite(width) || !std::isfinite(height) || !std::isfinite(maximumSide)) {
    return std::nullopt;
  }
  // Zero and negative sizes count as 1, which also keeps the division below valid.
  const double w = std::max(width, 1.0);
  const double h = std::max(height, 1.0);
  const double f = std::min(1.0, maximumSide / std::max(w, h));
  const int canvasWidth = std::max(1, roundedPixels(w * f));
  const int canvasHeight = std::max(1, roundedPixels(h * f));
  // The limit is held against the shrunk size: a slot 20,000 pixels wide passes when maximumSide
  // brings it down to 1024.
  if (canvasWidth > kMaximumCanvasSide || canvasHeight > kMaximumCanvasSide) return std::nullopt;
  const double s = std::min(canvasWidth, canvasHeight);

  const QImage symbol = tintedSymbolImage(grey(0.55), 0.3 * s);
  QImage canvas(canvasWidth, canvasHeight, QImage::Format_ARGB32_Premultiplied);
  if (canvas.isNull()) return std::nullopt;
  // Set before the painter opens, since the font's points are turned into pixels by the canvas's
  // density.
  canvas.setDotsPerMeterX(kDotsPerMeterAt72DPI);
  canvas.setDotsPerMeterY(kDotsPerMeterAt72DPI);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    const QImage picture = placeholderResourceImage();
    if (!picture.isNull()) {
      drawAspectFill(painter, picture, QRectF(0, 0, canvasWidth, canvasHeight));
    } else {
      drawCard(painter, canvasWidth, canvasHeight, symbol);
    }
  }
  return pngData(canvas);
}

}  // namespace glimra
