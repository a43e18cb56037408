/*
 * Runs a spring on a Qt animation that serves only as a clock: its 0 to 1 value is ignored and the
 * position is computed from the elapsed time.
 */
#include "ui/kit/spring_animation.h"

#include <QVariantAnimation>
#include <cmath>

namespace glimra {

SpringAnimation::SpringAnimation(Spring spring, std::function<void(double)> onChange,
                                 QObject* parent)
    : QObject(parent),
      spring_(spring),
      onChange_(std::move(onChange)),
      animation_(new QVariantAnimation(this)) {
  animation_->setStartValue(0.0);
  animation_->setEndValue(1.0);
  animation_->setDuration(static_cast<int>(std::ceil(spring_.settlingTime() * 1000)));
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant&) {
    const double seconds = animation_->currentTime() / 1000.0;
    const bool done = animation_->currentTime() >= animation_->duration();
    // The spring is only near its target when the duration ends, so the last value is set to the
    // target exactly.
    value_ = done ? to_ : from_ + (to_ - from_) * spring_.value(seconds);
    onChange_(value_);
  });
}

bool SpringAnimation::isRunning() const {
  return animation_->state() == QAbstractAnimation::Running;
}

void SpringAnimation::animateTo(double target) {
  animation_->stop();
  // Starting from the current value keeps a retargeted animation from jumping. Both ends are set
  // before start(), which can already report a value.
  from_ = value_;
  to_ = target;
  animation_->start();
}

void SpringAnimation::jumpTo(double target) {
  animation_->stop();
  from_ = to_ = value_ = target;
  onChange_(value_);
}

}  // namespace glimra
