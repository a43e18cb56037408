#include "ui/mainwindow/console_backdrop.h"

#include <QPaintEvent>
#include <QPainter>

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

// The panel's dark drop shadow and cyan glow. Both are wide and soft, so they are blurred
// at a quarter of the resolution and drawn enlarged: a panel that grows (the log filling up)
// costs a few milliseconds rather than a full-size blur.
void paintPanelShadow(QPainter& painter, const QRect& panel, bool completion) {
  constexpr int kScale = 4;
  constexpr int kMargin = 100;
  const QRect area = panel.adjusted(-kMargin, -kMargin, kMargin, kMargin + 20);
  const auto layer = [&](QPointF offset, qreal radius, QColor color) {
    QImage mask(area.size() / kScale, QImage::Format_Alpha8);
    mask.fill(0);
    {
      QPainter maskPainter(&mask);
      maskPainter.scale(1.0 / kScale, 1.0 / kScale);
      maskPainter.fillRect(QRectF(panel.translated(-area.topLeft())).translated(offset), Qt::black);
    }
    blurAlpha(mask, radius / 2 / kScale);
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color);
    {
      QPainter tint(&tinted);
      tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      tint.drawImage(0, 0, mask);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(area), tinted);
    painter.restore();
  };
  layer(QPointF(0, 20), 50, QColor(0, 0, 0, qRound(0.7 * 255)));
  QColor glow = Color::cmyCyan().resolved(Appearance::dark);
  glow.setAlphaF(completion ? 0.38 : 0.28);
  layer(QPointF(0, 0), completion ? 40 : 30, glow);
}

}  // namespace

ConsoleBackdrop::ConsoleBackdrop(ProgressFrameClock& frames, QWidget* parent)
    : QWidget(parent), frames_(frames) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Opaque: the window below is never repainted for the backdrop's frames.
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&frames_, &ProgressFrameClock::frame, this, [this] {
    if (!isVisible()) return;
    const double now = frames_.seconds();
    if (now - lastDots_ < dotInterval) return;
    lastDots_ = now;
    // Around the panel only: the panel is opaque, and asking for the area under it would
    // have the whole panel drawn again with every step of the dots.
    update(QRegion(rect()) - QRegion(panel_));
  });
}

void ConsoleBackdrop::setUnderlay(const QImage& window) {
  underlay_ = window;
  frostBase_ = QImage();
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
  if (frostBase_.size() != size()) {
    if (underlay_.isNull()) {
      frostBase_ = QImage(size(), QImage::Format_RGB32);
      frostBase_.fill(Color::graphite925().resolved(Appearance::dark));
    } else {
      frostBase_ = frosted(underlay_, size());
    }
  }
  QImage picture = frostBase_;
  if (!panel_.isEmpty()) {
    QPainter painter(&picture);
    paintPanelShadow(painter, panel_, completion_);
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
