/*
 * Draws path anchors by copying small kept pictures, and paints them as shapes where a copy would
 * not match. draw() splits the centre's device position into a whole pixel and a phase,
 * phasesFor() finds the table of pictures for the look, and drawn() fills a slot when it is first
 * needed. CutPathAnchor::paint() makes both the pictures and the direct drawing, so the two share
 * one shape.
 */
#include "ui/canvas/cut_path_anchor_sprites.h"

#include <QPainterPath>
#include <QPen>
#include <cmath>
#include <map>

namespace glimra {
namespace {

constexpr int kPhases = 32;
// Colours change with the look and the ratio with the screen: past this many pictures the
// old ones are let go.
constexpr std::size_t kMaximumSprites = 4096;

QPen anchorPen(const QColor& color, double width) {
  QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  return pen;
}

}  // namespace

void CutPathAnchor::paint(QPainter& painter, Point centre) const {
  const QRectF square(centre.x - diameter / 2, centre.y - diameter / 2, diameter, diameter);
  QPainterPath shape;
  if (round) {
    shape.addEllipse(square);
  } else {
    shape.addRect(square);
  }
  painter.fillPath(shape, fill);
  painter.strokePath(shape, anchorPen(stroke, strokeWidth));
}

void CutPathAnchorSprites::draw(QPainter& painter, Point centre, const CutPathAnchor& anchor) {
  const QTransform device = painter.deviceTransform();
  const qreal ratio = device.m11();
  // Other opacities and modes would act on the fill and the outline in turn when painted, but on
  // the finished picture when copied, so those cases are painted.
  const bool copyable = device.type() <= QTransform::TxScale && device.m22() == ratio &&
                        ratio > 0 && painter.opacity() == 1 &&
                        painter.compositionMode() == QPainter::CompositionMode_SourceOver;
  if (!copyable) {
    anchor.paint(painter, centre);
    return;
  }
  const QPointF at = device.map(QPointF(centre.x, centre.y));
  // 10.99 rounds to 352 and becomes pixel 11, phase 0; -0.25 gives -8, which floor puts in pixel
  // -1, phase 24. Phases thus stay within 0 to 31.
  const double x = std::round(at.x() * kPhases);
  const double y = std::round(at.y() * kPhases);
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  const double pixelX = std::floor(x / kPhases);
  const double pixelY = std::floor(y / kPhases);
  const int phaseX = int(x - pixelX * kPhases);
  const int phaseY = int(y - pixelY * kPhases);
  Phases& phases = phasesFor(Look{anchor.diameter, anchor.round, anchor.fill.rgba(),
                                  anchor.stroke.rgba(), anchor.strokeWidth, ratio});
  Sprite& sprite = phases[std::size_t(phaseY * kPhases + phaseX)];
  if (sprite.image.isNull()) {
    if (spriteCount_ >= kMaximumSprites) {
      // Every picture is let go; the look being drawn keeps its place, emptied.
      std::erase_if(looks_, [&](const auto& entry) { return &entry.second != &phases; });
      phases.assign(phases.size(), Sprite{});
      spriteCount_ = 0;
    }
    sprite = drawn(anchor, ratio, phaseX, phaseY);
    ++spriteCount_;
  }
  // Undoes the painter's scale and shift, so the picture lands on whole device pixels.
  const QPointF corner((pixelX - sprite.pad - device.dx()) / ratio,
                       (pixelY - sprite.pad - device.dy()) / ratio);
  painter.drawImage(corner, sprite.image);
}

CutPathAnchorSprites::Phases& CutPathAnchorSprites::phasesFor(const Look& look) {
  if (lastPhases_ && lastLook_ == look) return *lastPhases_;
  auto found = looks_.find(look);
  if (found == looks_.end()) {
    found = looks_.emplace(look, Phases(std::size_t(kPhases * kPhases))).first;
  }
  // A map leaves its entries in place as others come and go, so the pointer lasts; the purge in
  // draw() spares this entry.
  lastLook_ = look;
  lastPhases_ = &found->second;
  return found->second;
}

CutPathAnchorSprites::Sprite CutPathAnchorSprites::drawn(const CutPathAnchor& anchor, qreal ratio,
                                                         int phaseX, int phaseY) {
  // Room for the outline's outer half and its smoothed edge.
  const int pad = int(std::ceil((anchor.diameter + anchor.strokeWidth) / 2 * ratio)) + 2;
  // A diameter of 10 and a width of 1.5 at ratio 2 give a pad of 14 and a side of 30; the two
  // extra pixels leave room for the phase shift.
  const int side = 2 * pad + 2;
  Sprite sprite{QImage(side, side, QImage::Format_ARGB32_Premultiplied), pad};
  sprite.image.fill(Qt::transparent);
  {
    QPainter painter(&sprite.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(ratio, ratio);
    const double offset = 1.0 / kPhases;
    anchor.paint(painter, Point{(pad + phaseX * offset) / ratio, (pad + phaseY * offset) / ratio});
  }
  sprite.image.setDevicePixelRatio(ratio);
  return sprite;
}

}  // namespace glimra
