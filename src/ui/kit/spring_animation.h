#pragma once

#include <QObject>
#include <functional>

#include "ui/kit/spring.h"

class QVariantAnimation;

namespace glimra {

// Animates a number from where it is towards a target along a spring, calling `onChange`
// with every new value (on the main thread). Jumping cancels a running animation.
class SpringAnimation : public QObject {
  Q_OBJECT

 public:
  SpringAnimation(Spring spring, std::function<void(double)> onChange, QObject* parent);

  double value() const { return value_; }
  bool isRunning() const;
  void animateTo(double target);
  void jumpTo(double target);

 private:
  Spring spring_;
  std::function<void(double)> onChange_;
  QVariantAnimation* animation_;
  double value_ = 0;
  double from_ = 0;
  double to_ = 0;
};

}  // namespace glimra
