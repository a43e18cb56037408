#include "ui/canvas/peel_glyph.h"

#include <QSvgRenderer>

#include "render/render_resources.h"

namespace glimra::PeelGlyph {

void paint(QPainter& painter, const QRectF& rect) {
  // The glyph is small and drawn once per visible tab; reading it from the resource bundle
  // each time keeps this free of process-wide state.
  QSvgRenderer artwork(RenderResources::peelGlyphPath());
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
