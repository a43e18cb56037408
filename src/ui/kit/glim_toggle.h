#pragma once

#include <QAbstractButton>
#include <optional>

#include "ui/kit/glim_control_style.h"
#include "ui/kit/glim_control_width.h"

namespace glimra {

class GlimLabeledControl;
class SpringAnimation;

// The 44 x 24 capsule switch inside GlimToggle. Checked is on. Its accessible value reads
// "On" or "Off".
class GlimSwitch : public QAbstractButton {
  Q_OBJECT

 public:
  GlimSwitch(const GlimControlStyle& style, bool animatesChanges, QWidget* parent = nullptr);

  // Qt tracks the pointer; the widget repaints when it enters and leaves.
  bool isHovered() const { return underMouse(); }
  // Where the knob is: 0 at the leading end (off), 1 at the trailing end (on).
  double knobProgress() const;
  // Centre of the knob in the switch's coordinates.
  QPointF knobCentre() const;
  bool isAnimating() const;

  QSize sizeHint() const override { return {44, 24}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void checkStateSet() override;
  void nextCheckState() override;

 private:
  GlimControlStyle style_;
  bool animatesChanges_;
  SpringAnimation* knob_;
};

// An on/off switch in a labelled row. `isOnEdited` reports the user's clicks; `setIsOn`
// takes the value from the model without reporting it back.
class GlimToggle : public QWidget {
  Q_OBJECT

 public:
  GlimToggle(bool isOn, const std::optional<QString>& label,
             const std::optional<QString>& trailingText, GlimControlWidth width,
             const GlimControlStyle& style, bool animatesChanges, QWidget* parent = nullptr);

  bool isOn() const;
  void setIsOn(bool on);
  GlimSwitch* switchButton() const { return switch_; }
  GlimLabeledControl* row() const { return row_; }

 signals:
  void isOnEdited(bool isOn);

 private:
  GlimSwitch* switch_;
  GlimLabeledControl* row_;
};

}  // namespace glimra
