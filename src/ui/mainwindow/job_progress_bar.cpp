/*
 * Paints a capsule track with a glowing fill and lays moving stripes over the filled part. The
 * track, fill and glow are kept in a pixmap until the size, pixel ratio or progress changes, while
 * the stripes come from one small tile placed at a new offset on each paint. A clock tick repaints
 * only the fill; a progress change repaints the glow around it too.
 */
#include "ui/mainwindow/job_progress_bar.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include "ui/kit/soft_shadow.h"

#include "ui/mainwindow/progress_frame_clock.h"

namespace glimra {
namespace {

// Room around the bar for the fill's glow.
constexpr qreal kGlow = 6;

}  // namespace

JobProgressBar::JobProgressBar(ProgressFrameClock& frames, QColor color, qreal barHeight,
                               QWidget* parent)
    : QWidget(parent),
      frames_(frames),
      color_(color),
      barHeight_(barHeight),
      stripeStart_(frames.seconds()) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Only the fill moves.
  connect(&frames_, &ProgressFrameClock::frame, this, [this] {
    if (isVisible()) update(fillRect());
  });
}

qreal JobProgressBar::fillWidth(qreal width, double progress) {
  // An infinite progress would otherwise give an infinite width; it is shown as an empty bar
  // instead.
  if (!std::isfinite(progress)) return 0;
  return std::max<qreal>(0, width * progress);
}

qreal JobProgressBar::stripeOffset(double seconds) {
  // At 0.2 s the shift is 5, and at 0.8 s it starts again from 0.
  return 20 * std::fmod(std::max(0.0, seconds), 0.8) / 0.8;
}

std::vector<qreal> JobProgressBar::stripeStarts(qreal w, qreal h, qreal offset) {
  std::vector<qreal> starts;
  // Starting w + h to the left brings in stripes that slant into the fill from outside. For w =
  // 16, h = 6 and offset 0 the starts are -22, -6, 10 and 26.
  for (qreal x = offset - (w + h); x < 2 * w + h; x += 16) starts.push_back(x);
  return starts;
}

void JobProgressBar::setProgress(double progress) {
  if (progress == progress_) return;
  // Taken before progress_ changes, so that a shrinking fill also repaints the strip it gives up.
  const QRect before = fillRect();
  progress_ = progress;
  update(before.united(fillRect()).adjusted(-kGlow, -kGlow, kGlow, kGlow));
}

QSize JobProgressBar::sizeHint() const {
  return QSize(200, qCeil(barHeight_ + 2 * kGlow));
}

QRect JobProgressBar::fillRect() const {
  const qreal width = fillWidth(this->width() - 2 * kGlow, progress_);
  const qreal top = (height() - barHeight_) / 2;
  return QRectF(kGlow, top, width, barHeight_).toAlignedRect();
}

QImage JobProgressBar::stripeTile(qreal barHeight) {
  // One 16-point period of the stripes; the fill is painted with it as a brush, shifted by
  // the offset, so a frame costs one textured fill rather than a clip and a dozen polygons.
  const int h = qCeil(barHeight);
  QImage tile(16, h, QImage::Format_ARGB32_Premultiplied);
  tile.fill(Qt::transparent);
  QPainter painter(&tile);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 36));
  for (const qreal x : stripeStarts(16, barHeight, 0)) {
    const QPointF quad[4] = {QPointF(x, 0), QPointF(x + 4, 0),
                             QPointF(x + 4 + barHeight, barHeight),
                             QPointF(x + barHeight, barHeight)};
    painter.drawConvexPolygon(quad, 4);
  }
  return tile;
}

void JobProgressBar::paintEvent(QPaintEvent*) {
  const qreal top = (height() - barHeight_) / 2;
  const QRectF track(kGlow, top, width() - 2 * kGlow, barHeight_);
  const qreal radius = barHeight_ / 2;
  const qreal width = fillWidth(track.width(), progress_);
  const QRectF fill(track.left(), top, width, barHeight_);
  QPainterPath fillShape;
  // A fill narrower than the bar is high gets a smaller horizontal radius: 4 wide in a bar 10 high
  // gives radii of 2 and 5.
  fillShape.addRoundedRect(fill, std::min(radius, width / 2), radius);

  const qreal ratio = devicePixelRatioF();
  // The cache is measured in device pixels: a widget of 200 x 18 at ratio 2 needs 400 x 36.
  // cachedProgress_ starts at -1.
  if (cache_.isNull() || cache_.size() != size() * ratio || cachedProgress_ != progress_) {
    // The track, the fill and its glow change only with the progress.
    cachedProgress_ = progress_;
    cache_ = QPixmap(size() * ratio);
    cache_.setDevicePixelRatio(ratio);
    cache_.fill(Qt::transparent);
    QPainter painter(&cache_);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath trackShape;
    trackShape.addRoundedRect(track, radius, radius);
    painter.fillPath(trackShape, QColor(255, 255, 255, 15));
    QColor edge = color_;
    edge.setAlphaF(0.25);
    QPainterPath trackEdge;
    trackEdge.addRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.strokePath(trackEdge, QPen(edge, 1));
    if (width > 0) {
      QColor glow = color_;
      glow.setAlphaF(0.5);
      paintSoftShadow(painter, fillShape, glow, kGlow);
      painter.fillPath(fillShape, color_);
    }
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, cache_);
  if (width <= 0) return;
  // One tile serves for the widget's life, because barHeight_ is set only in the constructor.
  if (tile_.isNull()) tile_ = stripeTile(barHeight_);
  QBrush stripes(tile_);
  // Anchors the pattern to the fill's top left corner; without the shift it would start at the
  // widget's origin, inside the glow margin.
  stripes.setTransform(
      QTransform::fromTranslate(fill.left() + stripeOffset(frames_.seconds() - stripeStart_), top));
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(fillShape, stripes);
}

}  // namespace glimra
