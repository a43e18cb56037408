#pragma once

#include <QWidget>
#include <optional>

#include "ui/kit/glim_control_style.h"
#include "ui/kit/glim_control_width.h"
#include "ui/kit/slider_math.h"

namespace glimra {

class GlimLabeledControl;
class NativeSlider;
class SpringAnimation;

// The kit's own slider: a glassy track with a gradient fill and a thumb that grows under the
// pointer and while dragged. A press without movement already sets the value.
class GlimSliderTrack : public QWidget {
  Q_OBJECT

 public:
  GlimSliderTrack(double value, ValueRange range, const GlimControlStyle& style,
                  QWidget* parent = nullptr);

  double value() const { return value_; }
  void setValue(double value);
  bool isDragging() const { return dragging_; }
  bool isHovered() const { return hovered_; }
  // The thumb's width as drawn now, on its way to the width of the state.
  qreal thumbWidth() const;

  QSize sizeHint() const override { return {120, 24}; }
  QSize minimumSizeHint() const override { return {0, 24}; }

 signals:
  void valueEdited(double value);
  void editingChanged(bool editing);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void dragTo(qreal x);
  void setHovered(bool hovered);

  double value_;
  ValueRange range_;
  GlimControlStyle style_;
  bool dragging_ = false;
  bool hovered_ = false;
  SpringAnimation* dragSpring_;
  SpringAnimation* hoverSpring_;
};

// A slider in a labelled row: the kit's own, or the platform's with `useNativeControl`.
// `valueEdited` reports the user's changes; `setValue` takes the model's without reporting.
class GlimSlider : public QWidget {
  Q_OBJECT

 public:
  GlimSlider(double value, ValueRange range, const std::optional<QString>& label,
             const std::optional<QString>& trailingText, GlimControlWidth width,
             const GlimControlStyle& style, bool useNativeControl, QWidget* parent = nullptr);

  double value() const;
  void setValue(double value);
  void setTrailingText(const QString& text);
  // Lays the slider out by `width` from now on: the whole row follows, not only the slider.
  void setControlWidth(GlimControlWidth width);

  // Exactly one of the two is present.
  GlimSliderTrack* track() const { return track_; }
  NativeSlider* nativeSlider() const { return native_; }

 signals:
  void valueEdited(double value);
  void editingChanged(bool editing);

 private:
  GlimSliderTrack* track_ = nullptr;
  NativeSlider* native_ = nullptr;
  GlimLabeledControl* row_;
};

}  // namespace glimra
