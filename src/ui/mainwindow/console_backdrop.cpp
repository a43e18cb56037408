#include "ui/mainwindow/console_backdrop.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include "ui/kit/cmy_ramp.h"
#include "ui/kit/color.h"
#include "ui/kit/soft_shadow.h"
#include "ui/mainwindow/progress_frame_clock.h"

namespace glimra {
namespace {

QColor plainColor() {
  return Color::graphite925().resolved(Appearance::dark);
}

// The frost: the window shrunk and smoothed, then darkened towards the console's black.
QImage frosted(const QImage& window, QSize size) {
  QImage small = window.scaled(std::max(1, size.width() / 12), std::max(1, size.height() / 12),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QImage frost = small.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGB32);
  QPainter painter(&frost);
  QColor veil = plainColor();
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

// The still picture behind the panel, made on the worker from copies: the frosted window
// (`base` when it is already of this size), then the panel's shadow over it.
struct Frost {
  QImage base;
  QImage picture;
};
Frost makeFrost(const QImage& underlay, QImage base, QSize size, const QRect& panel,
                bool completion) {
  if (base.size() != size) {
    if (underlay.isNull()) {
      base = QImage(size, QImage::Format_RGB32);
      base.fill(plainColor());
    } else {
      base = frosted(underlay, size);
    }
  }
  QImage picture = base;
  if (!panel.isEmpty()) {
    QPainter painter(&picture);
    paintPanelShadow(painter, panel, completion);
  }
  return {std::move(base), std::move(picture)};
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

QImage ConsoleBackdrop::underlayOf(QWidget& window) {
  const QSize size = (window.size() / underlayScale).expandedTo(QSize(1, 1));
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(window.palette().color(QPalette::Window));
  if (window.width() <= 0 || window.height() <= 0) return picture;
  QPainter painter(&picture);
  painter.scale(static_cast<qreal>(size.width()) / window.width(),
                static_cast<qreal>(size.height()) / window.height());
  window.render(&painter, QPoint(), QRegion(),
                QWidget::DrawWindowBackground | QWidget::DrawChildren);
  return picture;
}

void ConsoleBackdrop::setUnderlay(const QImage& window) {
  underlay_ = window;
  ++underlayRevision_;
  frostBase_ = QImage();
  // The frost of another window picture is not shown meanwhile: plain dark until this one's.
  frost_ = QImage();
  requestFrost();
  update();
}

void ConsoleBackdrop::setPanel(const QRect& geometry, bool completion) {
  if (geometry == panel_ && completion == completion_) return;
  panel_ = geometry;
  completion_ = completion;
  requestFrost();
}

void ConsoleBackdrop::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  requestFrost();
}

void ConsoleBackdrop::requestFrost() {
  ++wanted_;
  if (!frosting_) frost();
}

QCoro::Task<void> ConsoleBackdrop::frost() {
  const QPointer<ConsoleBackdrop> self(this);
  frosting_ = true;
  // One frost under way at a time; inputs that change meanwhile are frosted once it lands.
  while (self->shown_ != self->wanted_ && !self->size().isEmpty()) {
    const std::uint64_t revision = self->wanted_;
    const std::uint64_t underlayRevision = self->underlayRevision_;
    const QSize size = self->size();
    Frost made =
        co_await self->worker_.run([underlay = self->underlay_, base = self->frostBase_, size,
                                    panel = self->panel_, completion = self->completion_] {
          return makeFrost(underlay, base, size, panel, completion);
        });
    // The sheet went away meanwhile.
    if (!self) co_return;
    // The window picture is still the one frosted: its frost serves again for another panel.
    if (self->underlayRevision_ == underlayRevision && self->size() == size)
      self->frostBase_ = std::move(made.base);
    // The size or the panel changed meanwhile: the picture is made again before it is shown.
    if (self->wanted_ != revision) continue;
    self->frost_ = std::move(made.picture);
    self->shown_ = revision;
    self->update();
  }
  if (self) self->frosting_ = false;
}

void ConsoleBackdrop::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect dirty = event->rect();
  // Until the frost is made, and beyond a frost of a smaller size, the plain console black.
  const QRect frosted = dirty & frost_.rect();
  if (frosted != dirty) painter.fillRect(dirty, plainColor());
  if (!frosted.isEmpty()) painter.drawImage(frosted, frost_, frosted);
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
