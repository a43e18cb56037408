/*
 * Each paint event calls the caller's paint function afresh with the overlay's current rectangle
 * and appearance, so resizes need no bookkeeping.
 */
#include "ui/kit/painted_overlay.h"

namespace glimra {

PaintedOverlay::PaintedOverlay(Paint paint, QWidget* parent)
    : QWidget(parent), paint_(std::move(paint)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void PaintedOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paint_(painter, QRectF(rect()), appearanceOf(*this));
}

}  // namespace glimra
