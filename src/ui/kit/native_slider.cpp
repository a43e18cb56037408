#include "ui/kit/native_slider.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QWheelEvent>
#include <cmath>

#include "ui/kit/focus_ring.h"

namespace glimra {

namespace {

bool movesSlider(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  return modifiers == Qt::NoModifier &&
         keyedSliderValue(event.key(), 0, ValueRange{0, 1}, SliderKeyStep::by(1)).has_value();
}

}  // namespace

NativeSlider::NativeSlider(ValueRange range, const Color& tint, QWidget* parent)
    : QSlider(Qt::Horizontal, parent),
      range_(range),
      tint_(tint),
      keyStep_(SliderKeyStep::by((range.upper - range.lower) / 100)) {
  setRange(0, steps);
  setFixedHeight(24);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The wheel never gives it the focus.
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QSlider::valueChanged, this, [this](int position) {
    if (settingFromModel_) return;
    value_ = range_.lower + (range_.upper - range_.lower) * position / steps;
    emit valueEdited(value_);
  });
  connect(this, &QSlider::sliderPressed, this, [this] { beginEdit(Edit::pointer); });
  connect(this, &QSlider::sliderReleased, this, [this] { endEdit(); });
}

void NativeSlider::setDoubleValue(double value) {
  value_ = value;
  const double f = range_.lower < range_.upper
                       ? (range_.clamp(value) - range_.lower) / (range_.upper - range_.lower)
                       : 0;
  settingFromModel_ = true;
  setValue(static_cast<int>(std::lround(f * steps)));
  settingFromModel_ = false;
}

void NativeSlider::beginEdit(Edit edit) {
  if (edit_ == edit) return;
  endEdit();
  edit_ = edit;
  // A run of keys lasts until the user does something else, wherever that is.
  if (edit == Edit::keys) qApp->installEventFilter(this);
  emit editingChanged(true);
}

void NativeSlider::endEdit() {
  if (edit_ == Edit::none) return;
  if (edit_ == Edit::keys) qApp->removeEventFilter(this);
  edit_ = Edit::none;
  emit editingChanged(false);
}

void NativeSlider::stepTo(double value) {
  beginEdit(Edit::keys);
  if (value == value_) return;
  setDoubleValue(value);
  emit valueEdited(value_);
}

bool NativeSlider::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (movesSlider(*key)) {
      // Its keys move the slider, whatever shortcut the window gives them.
      key->accept();
      return true;
    }
    // Undo and every other shortcut find the run of keys ended, its step registered.
    if (edit_ == Edit::keys) endEdit();
  }
  return QSlider::event(event);
}

bool NativeSlider::eventFilter(QObject* watched, QEvent* event) {
  if (edit_ == Edit::keys && (event->type() == QEvent::MouseButtonPress ||
                              event->type() == QEvent::NonClientAreaMouseButtonPress)) {
    endEdit();
  }
  return QSlider::eventFilter(watched, event);
}

void NativeSlider::keyPressEvent(QKeyEvent* event) {
  const std::optional<double> keyed =
      movesSlider(*event) ? keyedSliderValue(event->key(), value_, range_, keyStep_) : std::nullopt;
  if (!keyed) {
    if (edit_ == Edit::keys) endEdit();
    QSlider::keyPressEvent(event);
    return;
  }
  stepTo(*keyed);
  event->accept();
}

void NativeSlider::wheelEvent(QWheelEvent* event) {
  // The wheel scrolls the pane. A slider that passes under the pointer while it scrolls keeps
  // its value, also the one that kept the focus after the user typed a value into its row.
  event->ignore();
}

void NativeSlider::mousePressEvent(QMouseEvent* event) {
  // A press on the track moves the value too: the whole press is one edit, as a drag is.
  beginEdit(Edit::pointer);
  QSlider::mousePressEvent(event);
  if (!event->isAccepted() && !isSliderDown()) endEdit();
}

void NativeSlider::mouseReleaseEvent(QMouseEvent* event) {
  QSlider::mouseReleaseEvent(event);
  if (event->buttons() == Qt::NoButton) endEdit();
}

void NativeSlider::focusOutEvent(QFocusEvent* event) {
  if (edit_ == Edit::keys) endEdit();
  QSlider::focusOutEvent(event);
}

void NativeSlider::hideEvent(QHideEvent* event) {
  endEdit();
  QSlider::hideEvent(event);
}

void NativeSlider::paintEvent(QPaintEvent* event) {
  // The tint follows the look in which the slider is drawn.
  QPalette tinted = palette();
  tinted.setColor(QPalette::Highlight, tint_.resolved(appearanceOf(*this)));
  if (tinted != palette()) setPalette(tinted);
  QSlider::paintEvent(event);
  // The ring of every other control, in the look's highlight: in the tint, the style's own
  // mark of the focus is hard to tell from the filled track.
  const QPalette look = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
  QPainter painter(this);
  paintFocusRing(painter, *this, height() / 2.0, look.color(QPalette::Active, QPalette::Highlight));
}

}  // namespace glimra
