/*
 * Draws a grid of coloured dots and drives its motion. The colours depend on wall-clock time
 * rather than a frame count, so late or dropped frames do not slow the flow. Showing the widget
 * starts the animation, whose frame signal triggers a repaint; painting then asks for the current
 * ramp time, live or frozen. Hiding the widget stops the frames.
 */
#include "ui/kit/cmy_dot_grid_background.h"

#include <QDateTime>
#include <QPaintEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "ui/kit/cmy_ramp.h"

namespace glimra {
namespace {

// 2001-01-01T00:00:00Z, the reference date of ramp time.
constexpr qint64 referenceDateMsecs = 978307200000;

}  // namespace

DotGridConfig DotGridConfig::canvas() {
  // Values are matched to the fields by position, so their order must follow the declaration in
  // DotGridConfig.
  return {
      1.0 / 12, 0.18, 0.03, 0.01, 20, 2, QPointF(-4, -4), 1.2, QPainter::CompositionMode_SourceOver,
      30.0};
}

DotGridConfig DotGridConfig::printProgress() {
  return {1.0 / 60,      0.5, 0.03,
          0.01,          20,  1.8,
          QPointF(0, 0), 1.2, QPainter::CompositionMode_HardLight,
          std::nullopt};
}

double rampTimeAt(qint64 msecsSinceEpoch, double timeScale) {
  // Ten seconds after the reference date, a scale of 0.18 gives 1.8.
  return static_cast<double>(msecsSinceEpoch - referenceDateMsecs) / 1000.0 * timeScale;
}

void paintDotGrid(QPainter& painter, const DotGridConfig& config, QSizeF size, double t,
                  Appearance appearance) {
  // Saved and restored so the caller's pen, brush and blend mode survive.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setCompositionMode(config.blendMode);
  painter.setPen(Qt::NoPen);
  const double d = config.dotDiameter(appearance);
  config.forEachDot(size, [&](QPointF centre, double rampArgument) {
    painter.setBrush(cmyRampColor(rampArgument + t));
    painter.drawEllipse(QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d));
  });
  painter.restore();
}

DotGridAnimation::DotGridAnimation(DotGridConfig config, Clock& clock, QObject* parent)
    : QObject(parent), config_(config), clock_(clock), frameTimer_(new QTimer(this)) {
  const double intervalMs = std::max(1.0, config_.minimumInterval * 1000);
  // Rounded up so frames never come sooner than configured: 1/12 s becomes 84 ms and 1/60 s
  // becomes 17 ms.
  frameTimer_->setInterval(static_cast<int>(std::ceil(intervalMs)));
  connect(frameTimer_, &QTimer::timeout, this, &DotGridAnimation::frame);
}

DotGridAnimation::~DotGridAnimation() {
  // The scheduled callback captures this object, so it must not outlive it.
  cancelPauseTask();
}

void DotGridAnimation::setPauseAfter(std::optional<double> seconds, bool onScreen) {
  config_.pauseAfter = seconds;
  // Off screen the new wait is just stored, and the next start() picks it up.
  if (onScreen) start();
}

double DotGridAnimation::currentT() const {
  if (paused_) return frozenT_;
  return rampTimeAt(QDateTime::currentMSecsSinceEpoch(), config_.timeScale);
}

bool DotGridAnimation::isAnimating() const {
  return frameTimer_->isActive();
}

void DotGridAnimation::start() {
  // An earlier wait must go first, or it would freeze the new run too soon.
  cancelPauseTask();
  paused_ = false;
  frozenT_ = 0;
  frameTimer_->start();
  // Draws at once instead of waiting for the first timer interval.
  emit frame();
  // A wait that is not a finite number never ends.
  if (!config_.pauseAfter || !std::isfinite(*config_.pauseAfter)) return;
  // A negative wait becomes 0, and the upper bound limits what the duration cast receives.
  const double seconds = std::clamp(*config_.pauseAfter, 0.0, 1e9);
  const auto delay =
      std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds));
  pauseTimer_ = clock_.schedule(delay, [this] {
    // The wait has expired, so its id is dropped before freezing; stop() would otherwise take it
    // as still pending.
    pauseTimer_.reset();
    freeze();
  });
}

void DotGridAnimation::stop() {
  // Leaving the screen ends the pending wait the same way its expiry does.
  if (pauseTimer_) {
    cancelPauseTask();
    freeze();
  }
  frameTimer_->stop();
}

void DotGridAnimation::cancelPauseTask() {
  if (!pauseTimer_) return;
  clock_.stop(*pauseTimer_);
  pauseTimer_.reset();
}

void DotGridAnimation::freeze() {
  frozenT_ = rampTimeAt(QDateTime::currentMSecsSinceEpoch(), config_.timeScale);
  paused_ = true;
  frameTimer_->stop();
  // Sent last, so the repaint it asks for uses the frozen time.
  emit frame();
}

CMYDotGridBackground::CMYDotGridBackground(DotGridConfig config, QWidget* parent, Clock& clock)
    : QWidget(parent), animation_(new DotGridAnimation(config, clock, this)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(animation_, &DotGridAnimation::frame, this, qOverload<>(&QWidget::update));
}

void CMYDotGridBackground::setPauseAfter(std::optional<double> seconds) {
  animation_->setPauseAfter(seconds, isVisible());
}

void CMYDotGridBackground::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintDotGrid(painter, config(), QSizeF(size()), currentT(), appearanceOf(*this));
}

void CMYDotGridBackground::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  animation_->start();
}

void CMYDotGridBackground::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  animation_->stop();
}

}  // namespace glimra
