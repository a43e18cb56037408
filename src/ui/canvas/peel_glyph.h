#pragma once

#include <QPainter>
#include <QRectF>

namespace glimra {

// The peel-tab glyph: the bundled "peel.svg" artwork, read afresh at each call. Until that
// artwork is bundled, a plain stand-in shape (a sheet with a lifted corner) is drawn instead,
// so tabs stay visible.
namespace PeelGlyph {

// Whether the bundled artwork is present and readable.
bool hasArtwork();

// Draws the glyph scaled into `rect`.
void paint(QPainter& painter, const QRectF& rect);

}  // namespace PeelGlyph

}  // namespace glimra
