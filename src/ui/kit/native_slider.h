#pragma once

#include <QSlider>

#include "ui/kit/color.h"
#include "ui/kit/slider_math.h"

namespace glimra {

// The platform's horizontal slider over a real range, continuous to 10 000 steps.
// `valueEdited` reports the user's moves, `editingChanged` the start and end of a drag;
// setValue from the model reports nothing. The wheel moves it only while it has the keyboard
// focus; otherwise the wheel scrolls the pane it sits in.
class NativeSlider : public QSlider {
  Q_OBJECT

 public:
  NativeSlider(ValueRange range, const Color& tint, QWidget* parent = nullptr);

  double doubleValue() const { return value_; }
  void setDoubleValue(double value);

 signals:
  void valueEdited(double value);
  void editingChanged(bool editing);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  static constexpr int steps = 10000;

  ValueRange range_;
  Color tint_;
  double value_ = 0;
  bool settingFromModel_ = false;
};

}  // namespace glimra
