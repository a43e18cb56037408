#include "ui/mainwindow/console_backdrop.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/cmy_ramp.h"
#include "ui/kit/color.h"
#include "ui/kit/soft_shadow.h"
#include "ui/mainwindow/progress_frame_clock.h"

namespace glimra {
namespace {

// The frost: the window shrunk and smoothed, then darkened towards the console's black.
QImage frosted(const QImage& window, QSize size) {
  QImage small = window.scaled(std::max(1, size.width() / 12), std::max(1, size.height() / 12),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QImage frost = small.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGB32);
  QPainter painter(&frost);
  QColor veil = Color::graphite925().resolved(Appearance::dark);
  veil.setAlphaF(0.72);
  painter.fillRect(frost.rect(), veil);
  return frost;
}

}  // namespace

ConsoleBackdrop::ConsoleBackdrop(ProgressFrameClock& frames, QWidget* parent)
    : QWidget(parent), frames_(frames) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Opaque: the window below is never repainted for the backdrop's frames.
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&frames_, &ProgressFrameClock::frame, this, [this] {
    if (!isVisible()) return;
    if (++frameCount_ % framesPerDotStep == 0) update();
  });
}

void ConsoleBackdrop::setUnderlay(const QImage& window) {
  underlay_ = window;
  rebuildFrost();
  update();
}

void ConsoleBackdrop::setPanel(const QRect& geometry, bool completion) {
  if (geometry == panel_ && completion == completion_) return;
  panel_ = geometry;
  completion_ = completion;
  rebuildFrost();
  update();
}

void ConsoleBackdrop::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  rebuildFrost();
}

void ConsoleBackdrop::rebuildFrost() {
  if (size().isEmpty()) return;
  QImage picture;
  if (underlay_.isNull()) {
    picture = QImage(size(), QImage::Format_RGB32);
    picture.fill(Color::graphite925().resolved(Appearance::dark));
  } else {
    picture = frosted(underlay_, size());
  }
  if (!panel_.isEmpty()) {
    QPainter painter(&picture);
    QPainterPath box;
    box.addRect(QRectF(panel_));
    paintSoftShadow(painter, box, QColor(0, 0, 0, qRound(0.7 * 255)), 50, QPointF(0, 20));
    QColor glow = Color::cmyCyan().resolved(Appearance::dark);
    glow.setAlphaF(completion_ ? 0.38 : 0.28);
    paintSoftShadow(painter, box, glow, completion_ ? 40 : 30);
  }
  frost_ = QPixmap::fromImage(picture);
}

void ConsoleBackdrop::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect dirty = event->rect();
  if (frost_.isNull()) rebuildFrost();
  painter.drawPixmap(dirty, frost_, dirty);
  // Square dots without antialiasing: at under two points across they look the same and
  // cost a fraction.
  const double t = frames_.seconds() * config_.timeScale;
  const double d = config_.dotDiameter(Appearance::dark);
  painter.setCompositionMode(config_.blendMode);
  config_.forEachDot(QSizeF(size()), [&](QPointF centre, double rampArgument) {
    const QRectF dot(centre.x() - d / 2, centre.y() - d / 2, d, d);
    if (!dirty.intersects(dot.toAlignedRect())) return;
    painter.fillRect(dot, cmyRampColor(rampArgument + t));
  });
}

}  // namespace glimra
