#pragma once

#include <QPainter>
#include <QRectF>

namespace glimra {

// The peel-tab glyph: the bundled artwork the print renderer draws too.
namespace PeelGlyph {

// Draws the glyph scaled into `rect`; nothing when the artwork cannot be read.
void paint(QPainter& painter, const QRectF& rect);

}  // namespace PeelGlyph

}  // namespace glimra
