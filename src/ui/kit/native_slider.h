#pragma once

#include <QSlider>

#include "ui/kit/color.h"
#include "ui/kit/slider_math.h"

namespace glimra {

// The platform's horizontal slider over a real range, continuous to 10 000 steps.
// `valueEdited` reports the user's moves, `editingChanged` the start and end of each edit:
// a press (on the knob or the track) until its release, or a run of keys (arrows, Page Up
// and Down, Home, End) while it holds the focus, which ends when the focus leaves, another key
// or a shortcut comes, or a mouse button is pressed anywhere. A caller makes one undo step of
// each. setValue from the model reports nothing. The wheel never moves it, focused or not: it
// goes on to the pane the slider sits in, which scrolls.
class NativeSlider : public QSlider {
  Q_OBJECT

 public:
  NativeSlider(ValueRange range, const Color& tint, QWidget* parent = nullptr);

  double doubleValue() const { return value_; }
  void setDoubleValue(double value);
  // The move of one arrow key; Page Up and Down move ten.
  void setKeyStep(SliderKeyStep step) { keyStep_ = step; }
  bool isEditing() const { return edit_ != Edit::none; }

 signals:
  void valueEdited(double value);
  void editingChanged(bool editing);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  enum class Edit { none, pointer, keys };

  void beginEdit(Edit edit);
  void endEdit();
  // A value from the keys, reported as the user's.
  void stepTo(double value);

  static constexpr int steps = 10000;

  ValueRange range_;
  Color tint_;
  double value_ = 0;
  SliderKeyStep keyStep_;
  Edit edit_ = Edit::none;
  bool settingFromModel_ = false;
};

}  // namespace glimra
