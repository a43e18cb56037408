/*
 * Routes the canvas's mouse, wheel, pinch, key and drag events to the active tool, the view state
 * and the sheet's drop handler. A left press stores the active tool in pressTool_, and that tool
 * gets the drags and the release even if another becomes active meanwhile. Once a press is
 * released or abandoned, pressEnded lets a held grid frame run. The wheel writes the state's view
 * at once, while a pinch gathers in pinchScale_ and pinchAnchor_ and reaches the state at its end.
 * Space goes through handleSpaceKey, from the canvas's own key events as well as from the window's
 * event filter.
 */
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWheelEvent>
#include <utility>

#include "state/app_state.h"
#include "state/canvas_view.h"
#include "state/print_queue.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/canvas_zoom_bar.h"
#include "ui/canvas/scroll_input.h"
#include "ui/canvas/sheet_drop.h"

namespace glimra {
namespace {

// Where text is being typed: there Space is a character, never a pan.
bool isTextEditing(const QWidget* widget) {
  if (!widget) return false;
  if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
      qobject_cast<const QPlainTextEdit*>(widget) ||
      qobject_cast<const QAbstractSpinBox*>(widget)) {
    return true;
  }
  // A combo box that only picks from its list does not count as text.
  const auto* combo = qobject_cast<const QComboBox*>(widget);
  return combo && combo->isEditable();
}

CanvasPointer pointerOf(const QMouseEvent& event) {
  return {event.position(), event.modifiers()};
}

bool isSpace(const QKeyEvent* event) {
  return event->key() == Qt::Key_Space;
}

}  // namespace

// Qt reports a key event's modifiers as they are just after it, so pressing or releasing Shift
// itself is tracked here too. Without a change it returns early, as moves arrive often.
void CanvasWidget::trackShift(Qt::KeyboardModifiers modifiers) {
  const bool shift = modifiers.testFlag(Qt::ShiftModifier);
  if (interaction_->fields().isShiftHeld == shift) return;
  interaction_->update([shift](CanvasInteraction::Fields& f) { f.isShiftHeld = shift; });
}

void CanvasWidget::mousePressEvent(QMouseEvent* event) {
  trackShift(event->modifiers());
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  // An earlier press may have lost its release. Its tool must be told before pressTool_ is
  // overwritten, or it would stay in its gesture.
  abandonPress();
  pressTool_ = &tools_.active();
  pressTool_->pressed(pointerOf(*event));
  event->accept();
}

void CanvasWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseDoubleClickEvent(event);
    return;
  }
  trackShift(event->modifiers());
  // Qt sends the double click in place of the second press, and a release still follows. The tool
  // is therefore stored as for a press.
  abandonPress();
  pressTool_ = &tools_.active();
  pressTool_->doubleClicked(pointerOf(*event));
  event->accept();
}

void CanvasWidget::abandonPress() {
  // The pointer is cleared before the call, so whatever the tool sets off sees no press held, and
  // a second call finds nothing to abandon.
  if (pressTool_) std::exchange(pressTool_, nullptr)->abandonPress();
  pressEnded();
}

bool CanvasWidget::isPressHeld() const {
  return pressTool_ != nullptr && pressTool_->holdsPress();
}

void CanvasWidget::pressEnded() {
  if (gridFrameHeld_ && !isPressHeld()) gridFrame();
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event) {
  trackShift(event->modifiers());
  // All three must hold for a drag. A move that reports the left button up counts as hovering and
  // goes to the active tool.
  if (pressTool_ && pressTool_->holdsPress() && (event->buttons() & Qt::LeftButton)) {
    pressTool_->dragged(pointerOf(*event));
    return;
  }
  tools_.active().hovered(event->position());
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
  trackShift(event->modifiers());
  // Releasing another button during a left press leaves that press in place: pressEnded then finds
  // it still held and does nothing.
  if (!isPressHeld() || event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    pressEnded();
    return;
  }
  std::exchange(pressTool_, nullptr)->released(pointerOf(*event));
  pressEnded();
}

void CanvasWidget::wheelEvent(QWheelEvent* event) {
  // The print progress sheet keeps the canvas still.
  if (state_.printQueue().showProgress()) {
    event->ignore();
    return;
  }
  const ScrollInput input = WheelReading::of(*event).input();
  const bool zooms = scrollZooms(event->modifiers());
  // Reckoned from the state's view, not from the one shown on its way there, so quick wheel steps
  // add up.
  const CanvasViewChange change =
      scrolledView(stateView(), input, zooms, event->modifiers().testFlag(Qt::ShiftModifier),
                   pointOf(event->position()));
  setViewImmediately(change.zoom, change.pan);
  if (zooms) zoomMoved();
  event->accept();
}

bool CanvasWidget::event(QEvent* event) {
  if (event->type() != QEvent::NativeGesture) return QWidget::event(event);
  const auto* gesture = static_cast<QNativeGestureEvent*>(event);
  switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
      pinchScale_ = 1;
      pinchAnchor_ = gesture->position();
      break;
    case Qt::ZoomNativeGesture:
      if (!pinchAnchor_) pinchAnchor_ = gesture->position();
      // Each step multiplies: two values of 0.1 give 1.1 * 1.1 = 1.21. Only a repaint follows; the
      // state's zoom stays as it is.
      pinchScale_ *= 1 + gesture->value();
      update();
      break;
    case Qt::EndNativeGesture:
      if (pinchAnchor_) {
        const CanvasViewGeometry view = stateView();
        // The pan is worked out for the clamped zoom, so the anchor fits the zoom really set. A
        // scale of 1.21 at zoom 2 asks for 2.42.
        const double zoom = CanvasView::clampedZoom(pinchScale_ * view.zoom);
        const Size pan = view.panZoomingAbout(zoom, pointOf(*pinchAnchor_));
        // Reset before the state is written, so that nothing reading them during the write counts
        // the pinch a second time.
        pinchAnchor_.reset();
        pinchScale_ = 1;
        setViewImmediately(zoom, pan);
        zoomMoved();
      }
      break;
    default:
      return QWidget::event(event);
  }
  event->accept();
  return true;
}

// Returns whether the key was used up. When text is edited or print progress shows, a pan already
// held is ended and the key is left to others.
bool CanvasWidget::handleSpaceKey(QKeyEvent* event, bool pressed) {
  if (!isSpace(event)) return false;
  if (state_.printQueue().showProgress() || isTextEditing(QApplication::focusWidget())) {
    if (view_.isCanvasPanSpaceHeld()) view_.setIsCanvasPanSpaceHeld(false);
    return false;
  }
  // Holding the key repeats it; only the first press and the last release count.
  if (!event->isAutoRepeat()) view_.setIsCanvasPanSpaceHeld(pressed);
  event->accept();
  return true;
}

bool CanvasWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == zoomBar_ && event->type() == QEvent::Resize) {
    positionZoomBar();
  }
  // With nothing focused, keys go to the window itself: Space pans the canvas there too.
  const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
  if (key && watched == filteredWindow_ && isVisible()) {
    const QWidget* focus = QApplication::focusWidget();
    // A key that a focused child ignores also travels up to the window. This check keeps such a
    // Space from panning.
    if (!focus || focus == filteredWindow_) {
      if (handleSpaceKey(static_cast<QKeyEvent*>(event), event->type() == QEvent::KeyPress)) {
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CanvasWidget::keyPressEvent(QKeyEvent* event) {
  trackShift(event->modifiers());
  if (handleSpaceKey(event, true)) return;
  // The tool comes after Space, so it sees that key only when handleSpaceKey declined it.
  if (tools_.active().keyPressed(*event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CanvasWidget::keyReleaseEvent(QKeyEvent* event) {
  trackShift(event->modifiers());
  if (handleSpaceKey(event, false)) return;
  QWidget::keyReleaseEvent(event);
}

void CanvasWidget::focusOutEvent(QFocusEvent* event) {
  // The key's release will go elsewhere: a pan held with Space ends with the focus.
  if (view_.isCanvasPanSpaceHeld()) view_.setIsCanvasPanSpaceHeld(false);
  QWidget::focusOutEvent(event);
}

void CanvasWidget::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  tools_.active().contextMenu(event->pos(), event->globalPos());
}

void CanvasWidget::leaveEvent(QEvent* event) {
  tools_.active().hovered(std::nullopt);
  QWidget::leaveEvent(event);
}

void CanvasWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (!drop_->accepts(*event->mimeData())) {
    event->ignore();
    return;
  }
  const bool sticker = SheetDrop::isStickerDrag(*event->mimeData());
  setDragOver(sticker, !sticker);
  // Accepted even off the sheet, because Qt sends moves only after an accepted enter;
  // dragMoveEvent then judges the position.
  event->acceptProposedAction();
}

void CanvasWidget::dragMoveEvent(QDragMoveEvent* event) {
  // Only the sheet takes drops, not the canvas around it.
  const Point point = displayedView().sheetPoint(pointOf(event->position()));
  const Size sheet = displayedView().sheetSize;
  const bool onSheet =
      point.x >= 0 && point.y >= 0 && point.x <= sheet.width && point.y <= sheet.height;
  if (onSheet && drop_->accepts(*event->mimeData())) {
    const bool sticker = SheetDrop::isStickerDrag(*event->mimeData());
    setDragOver(sticker, !sticker);
    event->acceptProposedAction();
  } else {
    setDragOver(false, false);
    event->ignore();
  }
}

void CanvasWidget::dragLeaveEvent(QDragLeaveEvent* event) {
  setDragOver(false, false);
  event->accept();
}

void CanvasWidget::dropEvent(QDropEvent* event) {
  // Qt sends no leave event after a drop, so the highlight is taken away here.
  setDragOver(false, false);
  // The drag's data is valid only now: it is read here and placed item by item afterwards.
  const Point point = displayedView().sheetPoint(pointOf(event->position()));
  if (drop_->perform(*event->mimeData(), point)) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

}  // namespace glimra
