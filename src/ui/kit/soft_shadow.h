#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace glimra {

// Blurs an 8-bit alpha image (Format_Alpha8) in place with three box passes, close to a
// Gaussian of standard deviation `sigma` pixels. A sigma below a quarter pixel changes nothing.
void blurAlpha(QImage& mask, qreal sigma);

// Draws the blurred silhouette of `path` in `color`, moved by `offset`: the soft shadows and
// glows of thumbs, knobs and segments. `blurRadius` is the shadow's radius in points.
void paintSoftShadow(QPainter& painter, const QPainterPath& path, const QColor& color,
                     qreal blurRadius, QPointF offset = {});

}  // namespace glimra
