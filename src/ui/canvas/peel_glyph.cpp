#include "ui/canvas/peel_glyph.h"

#include <QSvgRenderer>

#include "render/render_resources.h"

namespace glimra::PeelGlyph {

void paint(QPainter& painter, const QRectF& rect) {
  // Drawn once per visible tab on every paint: the bundled artwork is parsed once per
  // drawing thread, not from the resource file each time.
  thread_local QSvgRenderer artwork(RenderResources::peelGlyphPath());
  if (!artwork.isValid()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Like an image, the glyph stays inside its rectangle whatever its artwork holds.
  painter.setClipRect(rect, Qt::IntersectClip);
  artwork.render(&painter, rect);
  painter.restore();
}

}  // namespace glimra::PeelGlyph
