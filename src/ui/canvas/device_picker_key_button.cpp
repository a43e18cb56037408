/*
 * Gives a painted button a keyboard counterpart that takes Tab focus and key presses, lets the
 * mouse through and paints nothing but the focus ring.
 */
#include "ui/canvas/device_picker_key_button.h"

#include <QKeyEvent>
#include <QPainter>

#include "ui/kit/focus_ring.h"
#include "ui/kit/key_step.h"

namespace glimra {
namespace {

// The ring's width and a hair between it and the painted border.
constexpr int kRingRoom = 3;

}  // namespace

DevicePickerKeyButton::DevicePickerKeyButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent) {
  setText(text);
  setAccessibleName(text);
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DevicePickerKeyButton::placeOver(const QRectF& button) {
  // Rounds outwards to whole pixels before adding the room, so a fractional edge is never cut:
  // 10.4 becomes 10, then 7.
  setGeometry(button.toAlignedRect().adjusted(-kRingRoom, -kRingRoom, kRingRoom, kRingRoom));
}

void DevicePickerKeyButton::keyPressEvent(QKeyEvent* event) {
  // Keys not taken as Return go on to the base class, which handles Space.
  if (!clickedByReturn(*this, *event)) QAbstractButton::keyPressEvent(event);
}

void DevicePickerKeyButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintFocusRing(painter, *this, height() / 2.0);
}

}  // namespace glimra
