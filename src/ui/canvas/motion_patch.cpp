#include "ui/canvas/motion_patch.h"

#include <QPainter>
#include <utility>

namespace glimra {

MotionPatch::MotionPatch(Paint paintBeneath, Paint paintMotion, QWidget* parent)
    : QWidget(parent),
      paintBeneath_(std::move(paintBeneath)),
      paintMotion_(std::move(paintMotion)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MotionPatch::nextFrame() {
  frameDue_ = true;
  // Opaque for its own frame only: painting the widgets beneath with holes where the patches
  // lie costs them more than the patches' pictures cost when painted over them.
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  update();
}

void MotionPatch::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  const bool frameDue = std::exchange(frameDue_, false);
  if ((pictureStale_ && frameDue) || picture_.size() != pixels ||
      picture_.devicePixelRatio() != ratio) {
    picture_ = QPixmap(pixels);
    picture_.setDevicePixelRatio(ratio);
    // The window's own background, where nothing beneath paints.
    picture_.fill(palette().color(QPalette::Window));
    QPainter beneath(&picture_);
    beneath.translate(-pos());
    paintBeneath_(beneath, geometry());
    pictureStale_ = false;
  }
  QPainter painter(this);
  painter.drawPixmap(QPointF(0, 0), picture_);
  painter.translate(-pos());
  paintMotion_(painter, geometry());
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

}  // namespace glimra
