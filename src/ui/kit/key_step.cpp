/*
 * Turns key events into moves along a list and into button presses, keeping no state of its own.
 */
#include "ui/kit/key_step.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <Qt>
#include <algorithm>

namespace glimra {

std::optional<int> keyStep(int key, int current, int count) {
  // Must come before the clamps: with no items `last` would be -1, and std::clamp needs its low
  // bound no higher than its high one.
  if (count <= 0) return std::nullopt;
  const int last = count - 1;
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      return std::clamp(current - 1, 0, last);
    case Qt::Key_Right:
    case Qt::Key_Down:
      return std::clamp(current + 1, 0, last);
    case Qt::Key_Home:
      return 0;
    case Qt::Key_End:
      return last;
    default:
      return std::nullopt;
  }
}

bool isPlainReturn(const QKeyEvent& event) {
  // The keypad's Enter arrives with KeypadModifier set, so that flag is masked out before the
  // test.
  const bool plain = (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  return plain && (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter);
}

bool isPlainPress(const QKeyEvent& event) {
  return isPlainReturn(event) || (event.key() == Qt::Key_Space && event.modifiers() == 0);
}

bool clickedByReturn(QAbstractButton& button, const QKeyEvent& event) {
  if (!isPlainReturn(event)) return false;
  button.click();
  return true;
}

}  // namespace glimra
