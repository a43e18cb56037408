/*
 * Turns key presses into step and edit requests and paints a focus ring; it holds no copy count,
 * so the receiver has to apply them.
 */
#include "ui/inspector/copies_key_stop.h"

#include <QKeyEvent>
#include <QPainter>

#include "ui/kit/focus_ring.h"
#include "ui/kit/key_step.h"

namespace glimra {

namespace {

// The corner of the capsule the stepper ends.
constexpr qreal kRingRadius = 13;

}  // namespace

CopiesKeyStop::CopiesKeyStop(std::function<QColor()> ringColour, QWidget* parent)
    : QWidget(parent), ringColour_(std::move(ringColour)) {
  // A click on the stepper leaves the keys where they were.
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CopiesKeyStop::keyPressEvent(QKeyEvent* event) {
  // Shift is left out of the mask because many layouts need it for plus.
  const Qt::KeyboardModifiers chord =
      event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // The base class ignores the key, which lets a parent handle the shortcut.
  if (chord != Qt::NoModifier) return QWidget::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Plus:
      emit stepped(1);
      return;
    case Qt::Key_Down:
    case Qt::Key_Minus:
      emit stepped(-1);
      return;
    default:
      break;
  }
  if (isPlainReturn(*event)) {
    emit editRequested(QString());
    return;
  }
  // Just the ASCII digits 0 to 9 start an edit.
  if (const QString text = event->text();
      text.size() == 1 && text.front() >= u'0' && text.front() <= u'9') {
    emit editRequested(event->text());
    return;
  }
  QWidget::keyPressEvent(event);
}

void CopiesKeyStop::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The colour is asked for on each paint, so the function must not be empty.
  paintFocusRing(painter, *this, kRingRadius, ringColour_());
}

}  // namespace glimra
