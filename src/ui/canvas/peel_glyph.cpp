#include "ui/canvas/peel_glyph.h"

#include <QFile>
#include <QPainterPath>
#include <QSvgRenderer>
#include <array>
#include <memory>

#include "ui/kit/color.h"

namespace glimra::PeelGlyph {
namespace {

// The artwork is bundled on its own or with the symbol set; the first found is used.
constexpr std::array kArtworkPaths{":/peel.svg", ":/symbols/peel.svg"};

std::unique_ptr<QSvgRenderer> loadArtwork() {
  for (const char* path : kArtworkPaths) {
    const QString name = QString::fromLatin1(path);
    if (!QFile::exists(name)) continue;
    auto renderer = std::make_unique<QSvgRenderer>(name);
    if (renderer->isValid()) return renderer;
  }
  return nullptr;
}

// A sheet whose top-right corner is folded back, in the fixed ink colour.
void paintStandIn(QPainter& painter, const QRectF& rect) {
  const double fold = 0.38 * rect.width();
  QPainterPath sheet;
  sheet.moveTo(rect.topLeft());
  sheet.lineTo(rect.right() - fold, rect.top());
  sheet.lineTo(rect.right(), rect.top() + fold);
  sheet.lineTo(rect.bottomRight());
  sheet.lineTo(rect.bottomLeft());
  sheet.closeSubpath();
  QPainterPath flap;
  flap.moveTo(rect.right() - fold, rect.top());
  flap.lineTo(rect.right() - fold, rect.top() + fold);
  flap.lineTo(rect.right(), rect.top() + fold);
  flap.closeSubpath();

  const QColor ink = Color::inkFixed().resolved(Appearance::light);
  const double line = 0.08 * rect.width();
  painter.setPen(QPen(ink, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Color::paperWhite().withOpacity(0.9).resolved(Appearance::light));
  painter.drawPath(sheet);
  painter.setBrush(ink);
  painter.drawPath(flap);
}

}  // namespace

bool hasArtwork() {
  return loadArtwork() != nullptr;
}

void paint(QPainter& painter, const QRectF& rect) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Like an image, the glyph stays inside its rectangle whatever its artwork holds.
  painter.setClipRect(rect, Qt::IntersectClip);
  if (const auto artwork = loadArtwork()) {
    artwork->render(&painter, rect);
  } else {
    paintStandIn(painter, rect);
  }
  painter.restore();
}

}  // namespace glimra::PeelGlyph
