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
  return static_cast<double>(msecsSinceEpoch - referenceDateMsecs) / 1000.0 * timeScale;
}

CMYDotGridBackground::CMYDotGridBackground(DotGridConfig config, QWidget* parent, Clock& clock)
    : QWidget(parent), config_(config), clock_(clock), frameTimer_(new QTimer(this)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  const double intervalMs = std::max(1.0, config_.minimumInterval * 1000);
  frameTimer_->setInterval(static_cast<int>(std::ceil(intervalMs)));
  connect(frameTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

CMYDotGridBackground::~CMYDotGridBackground() {
  cancelPauseTask();
}

void CMYDotGridBackground::setPauseAfter(std::optional<double> seconds) {
  config_.pauseAfter = seconds;
  if (isVisible()) startPauseTask();
}

double CMYDotGridBackground::currentT() const {
  if (paused_) return frozenT_;
  return rampTimeAt(QDateTime::currentMSecsSinceEpoch(), config_.timeScale);
}

bool CMYDotGridBackground::isAnimating() const {
  return frameTimer_->isActive();
}

void CMYDotGridBackground::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setCompositionMode(config_.blendMode);
  painter.setPen(Qt::NoPen);
  const double t = currentT();
  const double d = config_.dotDiameter(appearanceOf(*this));
  config_.forEachDot(QSizeF(size()), [&](QPointF centre, double rampArgument) {
    painter.setBrush(cmyRampColor(rampArgument + t));
    painter.drawEllipse(QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d));
  });
}

void CMYDotGridBackground::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  startPauseTask();
}

void CMYDotGridBackground::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Leaving the screen ends the pending wait the same way its expiry does.
  if (pauseTimer_) {
    cancelPauseTask();
    freeze();
  }
  frameTimer_->stop();
}

void CMYDotGridBackground::startPauseTask() {
  cancelPauseTask();
  paused_ = false;
  frozenT_ = 0;
  frameTimer_->start();
  update();
  // A wait that is not a finite number never ends.
  if (!config_.pauseAfter || !std::isfinite(*config_.pauseAfter)) return;
  const double seconds = std::clamp(*config_.pauseAfter, 0.0, 1e9);
  const auto delay =
      std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds));
  pauseTimer_ = clock_.schedule(delay, [this] {
    pauseTimer_.reset();
    freeze();
  });
}

void CMYDotGridBackground::cancelPauseTask() {
  if (!pauseTimer_) return;
  clock_.stop(*pauseTimer_);
  pauseTimer_.reset();
}

void CMYDotGridBackground::freeze() {
  frozenT_ = rampTimeAt(QDateTime::currentMSecsSinceEpoch(), config_.timeScale);
  paused_ = true;
  frameTimer_->stop();
  update();
}

}  // namespace glimra
