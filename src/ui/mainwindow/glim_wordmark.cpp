/*
 * Paints a mark from tinted renderings of two vector images, stacked around the widget's centre.
 * paintEvent works out the scale from the current width and hover state, re-renders the plates if
 * the look or pixel density differs from the stored set, then draws three inks and the outline
 * over them. Hover is read afresh at each paint, so the widget depends on repaintOnHover() to be
 * painted again when the pointer enters or leaves.
 */
#include "ui/mainwindow/glim_wordmark.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <array>

#include "ui/kit/appearance.h"
#include "ui/kit/color.h"
#include "ui/kit/hover_repaint.h"

namespace glimra {

namespace {

// The bundled vector image of that name; empty when it is missing.
QString resourcePath(const QString& name) {
  const QString path = QStringLiteral(":/Logo/%1.svg").arg(name);
  return QFile::exists(path) ? path : QString();
}

// The image drawn in one flat colour, `size` points at `ratio`; transparent when the image
// is missing or unreadable.
QImage plate(const QString& name, QSizeF size, const QColor& colour, qreal ratio) {
  QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  const QString path = resourcePath(name);
  if (path.isEmpty()) return image;
  QSvgRenderer renderer(path);
  if (!renderer.isValid()) return image;
  QPainter painter(&image);
  renderer.render(&painter, QRectF(QPointF(0, 0), size));
  // SourceIn keeps the alpha of what was rendered and replaces its colour, so only the artwork's
  // shape and transparency matter.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(QRectF(QPointF(0, 0), size), colour);
  return image;
}

struct Layer {
  const Color* colour;
  const char* image;
  QPointF hoverOffset;
  double hoverRotation;  // degrees
  bool blends;           // multiply in the light look, add in the dark one
};

}  // namespace

double wordmarkScale(double offeredWidth, QSizeF idealSize) {
  // For an ideal width of 136, an offer of 68 gives 0.5 and one of 300 gives 1. An offer of 0
  // counts as 1, so the scale stays above zero.
  return std::min(std::max(offeredWidth, 1.0) / idealSize.width(), 1.0);
}

GlimWordmark::GlimWordmark(QSizeF idealSize, QWidget* parent)
    : QWidget(parent), idealSize_(idealSize) {
  setAccessibleName(QStringLiteral("Glimra"));
  repaintOnHover(*this);
  setMaximumSize(idealSize.toSize());
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize GlimWordmark::sizeHint() const {
  return idealSize_.toSize();
}

void GlimWordmark::paintEvent(QPaintEvent*) {
  const Appearance look = appearanceOf(*this);
  const qreal ratio = devicePixelRatioF();
  // The hover factor comes after the cap, so a hovered mark may exceed its ideal size. It also
  // changes the density below, so entering and leaving each render the plates again.
  const double scale = wordmarkScale(width(), idealSize_) * (underMouse() ? 1.035 : 1.0);
  const std::array<Layer, 3> layers{{
      {&Color::cmyYellow(), "glimra-wordmark", {0, -1.8}, -0.9, false},
      {&Color::cmyMagenta(), "glimra-wordmark", {-2.8, 1.4}, 0.7, true},
      {&Color::cmyCyan(), "glimra-wordmark", {2.4, 1.7}, -0.45, true},
  }};
  const QSizeF plateSize(136, 29);
  const qreal density = ratio * scale;
  if (!plates_ || plates_->look != look || plates_->density != density) {
    Plates made{look, density, {}, {}};
    for (std::size_t i = 0; i < layers.size(); ++i) {
      made.inks[i] = plate(QString::fromLatin1(layers[i].image), plateSize,
                           layers[i].colour->resolved(look), density);
    }
    made.outline = plate(QStringLiteral("glimra-outline"), idealSize_,
                         Color::signalGreen().resolved(look), density);
    plates_ = std::move(made);
  }

  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // With the origin at the centre, scaling and the small hover rotations turn about the middle of
  // the mark; images are therefore placed at minus half their size.
  painter.translate(width() / 2.0, height() / 2.0);
  painter.scale(scale, scale);
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const Layer& layer = layers[i];
    // Save and restore confine the slip and the blend mode to one layer; otherwise the offsets
    // would add up and the outline would be blended too.
    painter.save();
    if (underMouse()) {
      painter.translate(layer.hoverOffset);
      painter.rotate(layer.hoverRotation);
    }
    if (layer.blends) {
      // Adding brightens where inks overlap on a dark ground, while multiplying darkens them on a
      // light one, as real inks do.
      painter.setCompositionMode(look == Appearance::dark ? QPainter::CompositionMode_Plus
                                                          : QPainter::CompositionMode_Multiply);
    }
    painter.drawImage(QRectF(QPointF(-plateSize.width() / 2, -plateSize.height() / 2), plateSize),
                      plates_->inks[i]);
    painter.restore();
  }
  if (underMouse()) painter.translate(1.2, -0.5);
  painter.setOpacity(underMouse() ? 1.0 : 0.92);
  painter.drawImage(QRectF(QPointF(-idealSize_.width() / 2, -idealSize_.height() / 2), idealSize_),
                    plates_->outline);
}

}  // namespace glimra
