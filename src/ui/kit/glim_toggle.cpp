/*
 * Draws and drives a capsule switch whose knob position comes from a spring running between 0
 * (off) and 1 (on), and sets it in a labelled row. The spring's value is what painting works from:
 * a change asks for a repaint, and paintEvent derives the knob's place and the blend of colours
 * from it. The checked state reaches the spring by two paths: a click goes through nextCheckState,
 * which may animate, while a value set from code goes through checkStateSet, which jumps.
 */
#include "ui/kit/glim_toggle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/focus_ring.h"
#include "ui/kit/glass_shape.h"
#include "ui/kit/glim_labeled_control.h"
#include "ui/kit/hover_repaint.h"
#include "ui/kit/soft_shadow.h"
#include "ui/kit/spring_animation.h"

namespace glimra {
namespace {

constexpr Spring knobSpring{0.2, 0.82};

// Keep `t` within 0 to 1, or a component can leave the range QColor::fromRgbF accepts. Alpha is
// blended like the colours: 0.2 and 0.8 at `t` 0.5 give 0.5.
QColor mix(const QColor& from, const QColor& to, double t) {
  const auto lerp = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
  return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                          lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

// Screen readers hear the switch's label as its name and "On" or "Off" as its value.
class AccessibleSwitch : public QAccessibleWidget {
 public:
  explicit AccessibleSwitch(QWidget* widget) : QAccessibleWidget(widget, QAccessible::CheckBox) {}

  QString text(QAccessible::Text kind) const override {
    // The cast holds because the factory below builds this object for a GlimSwitch alone.
    const auto* button = static_cast<const QAbstractButton*>(widget());
    if (kind == QAccessible::Value) return button->isChecked() ? "On" : "Off";
    if (kind == QAccessible::Name) return button->accessibleName();
    return QAccessibleWidget::text(kind);
  }

  QAccessible::State state() const override {
    QAccessible::State result = QAccessibleWidget::state();
    result.checkable = true;
    result.checked = static_cast<const QAbstractButton*>(widget())->isChecked();
    return result;
  }
};

QAccessibleInterface* accessibleSwitchFactory(const QString&, QObject* object) {
  // Null for any other object leaves Qt free to ask its other factories.
  if (auto* widget = qobject_cast<GlimSwitch*>(object)) return new AccessibleSwitch(widget);
  return nullptr;
}

}  // namespace

GlimSwitch::GlimSwitch(const GlimControlStyle& style, bool animatesChanges, QWidget* parent)
    : QAbstractButton(parent),
      style_(style),
      animatesChanges_(animatesChanges),
      knob_(new SpringAnimation(
          knobSpring, [this](double) { update(); }, this)) {
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(accessibleSwitchFactory);
    return true;
  }();
  Q_UNUSED(factoryInstalled);
  setCheckable(true);
  repaintOnHover(*this);
  setFixedSize(44, 24);
}

double GlimSwitch::knobProgress() const {
  return knob_->value();
}

QPointF GlimSwitch::knobCentre() const {
  // The centre runs from x = 12 (off) to x = 32 (on). With the knob's radius of 9 that leaves 3
  // pixels at either end of the 44-pixel track.
  return {12 + 20 * knob_->value(), 12};
}

bool GlimSwitch::isAnimating() const {
  return knob_->isRunning();
}

void GlimSwitch::checkStateSet() {
  // A value set from outside moves the knob at once.
  QAbstractButton::checkStateSet();
  // Refreshes set the same value again and again: a knob already resting there is not drawn
  // again.
  const double target = isChecked() ? 1 : 0;
  // The running check matters on its own: a moving knob may be passing the target just now, and
  // its value alone would look like rest.
  if (knob_->isRunning() || knob_->value() != target) knob_->jumpTo(target);
}

void GlimSwitch::nextCheckState() {
  // A click sets the state without the refresh of checkStateSet, so the knob moves here.
  setChecked(!isChecked());
  const double target = isChecked() ? 1 : 0;
  if (animatesChanges_) {
    knob_->animateTo(target);
  } else {
    knob_->jumpTo(target);
  }
}

void GlimSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = appearanceOf(*this);
  // The colours take a clamped value so that a spring overshooting its target cannot push mix out
  // of range. knobCentre reads the raw value, so the knob itself may pass its end.
  const double progress = std::clamp(knob_->value(), 0.0, 1.0);

  QColor on = style_.tint.resolved(appearance);
  on.setAlphaF(on.alphaF() * (isHovered() ? 0.98f : 0.88f));
  QColor off = style_.track.resolved(appearance);
  off.setAlphaF(off.alphaF() * (isHovered() ? 0.94f : 0.78f));
  const QColor trackColor = mix(off, on, progress);

  const GlassShape track = GlassShape::capsule(QRectF(rect()));
  const QPainterPath trackPath = track.path();
  paintGlass(painter, track, appearance, [&](QPainter& p) { p.fillPath(trackPath, trackColor); });
  painter.fillPath(insideBorderRing(trackPath, track.path(0.6)),
                   style_.stroke.resolved(appearance));

  const QPointF centre = knobCentre();
  const GlassShape knob = GlassShape::circle(QRectF(centre - QPointF(9, 9), QSizeF(18, 18)));
  QColor tintShadow = style_.tint.resolved(appearance);
  tintShadow.setAlphaF(tintShadow.alphaF() * 0.35f);
  // The shadow fades from faint black when off to the tint at 0.35 of its alpha when on, in step
  // with the track.
  paintSoftShadow(painter, knob.path(), mix(QColor(0, 0, 0, 41), tintShadow, progress), 4,
                  QPointF(0, 1));
  const QColor knobFill(255, 255, 255, isHovered() ? 61 : 41);
  const QPainterPath knobPath = knob.path();
  paintGlass(painter, knob, appearance, [&](QPainter& p) { p.fillPath(knobPath, knobFill); });
  paintFocusRing(painter, *this, height() / 2.0);
}

GlimToggle::GlimToggle(bool isOn, const std::optional<QString>& label,
                       const std::optional<QString>& trailingText, GlimControlWidth width,
                       const GlimControlStyle& style, bool animatesChanges, QWidget* parent)
    : QWidget(parent),
      switch_(new GlimSwitch(style, animatesChanges)),
      row_(new GlimLabeledControl(label, trailingText, width, switch_, this)) {
  // Goes through checkStateSet, so the knob starts at rest in its place and an initial "on" is not
  // animated.
  switch_->setChecked(isOn);
  switch_->setAccessibleName(label.value_or(QString()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(row_);
  // A parent layout asks this outer widget how it may stretch, not the row, so the row's policy is
  // copied up.
  setSizePolicy(row_->sizePolicy());
  // `clicked` comes from user clicks but not from setChecked, which is what keeps setIsOn silent.
  // It is emitted after nextCheckState, so it carries the new state.
  connect(switch_, &QAbstractButton::clicked, this, &GlimToggle::isOnEdited);
}

bool GlimToggle::isOn() const {
  return switch_->isChecked();
}

void GlimToggle::setIsOn(bool on) {
  switch_->setChecked(on);
}

}  // namespace glimra
