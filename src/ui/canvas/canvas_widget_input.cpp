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
#include <cmath>

#include "state/app_state.h"
#include "state/canvas_view.h"
#include "state/print_queue.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/canvas_zoom_bar.h"
#include "ui/canvas/placement_hit_shape.h"
#include "ui/canvas/scroll_input.h"
#include "ui/canvas/sheet_drop.h"

namespace glimra {
namespace {

// Canvas points a press may wander and still be a click; a drag pans after this many.
constexpr double kTapSlop = 4;
constexpr double kPanMinimumDistance = 10;
// Sheet points the sheet's marquee waits for.
constexpr double kMarqueeMinimumDistance = 4;
// Sheet points a placement's drag waits for; a shorter movement is a click.
constexpr double kPlacementDragMinimumDistance = 2;

Point pointOf(QPointF p) {
  return {p.x(), p.y()};
}

// Where text is being typed: there Space is a character, never a pan.
bool isTextEditing(const QWidget* widget) {
  if (!widget) return false;
  if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
      qobject_cast<const QPlainTextEdit*>(widget) ||
      qobject_cast<const QAbstractSpinBox*>(widget)) {
    return true;
  }
  const auto* combo = qobject_cast<const QComboBox*>(widget);
  return combo && combo->isEditable();
}

CutPathEditorGestures::Keys editorKeys(Qt::KeyboardModifiers modifiers) {
  return {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::AltModifier)};
}

bool isSpace(const QKeyEvent* event) {
  return event->key() == Qt::Key_Space;
}

}  // namespace

bool CanvasWidget::sheetGesturesSuspended(Qt::KeyboardModifiers modifiers) const {
  return SheetView::backgroundGesturesSuspended(isPanArmed(),
                                                modifiers.testFlag(Qt::ShiftModifier));
}

void CanvasWidget::trackShift(Qt::KeyboardModifiers modifiers) {
  const bool shift = modifiers.testFlag(Qt::ShiftModifier);
  if (interaction_->fields().isShiftHeld == shift) return;
  interaction_->update([shift](CanvasInteraction::Fields& f) { f.isShiftHeld = shift; });
}

bool CanvasWidget::pathEditorTakesPointer() const {
  return state_.editSession().pathEditStickerID() && !isPanArmed() && pathEditor_.isActive();
}

CanvasWidget::Press CanvasWidget::pressAt(QPointF position) {
  const CanvasViewGeometry view = displayedView();
  const Point sheetPoint = view.sheetPoint(pointOf(position));
  const bool placementsTakeInput = !state_.editSession().pathEditStickerID() && !isPanArmed();
  Press press{position, CanvasPressTarget{}, sheetPoint};
  if (pathEditorTakesPointer()) {
    press.pathEdit = true;
    return press;
  }
  if (placementsTakeInput && !state_.layoutLocked()) {
    press.handle = selectionHandleAt(selectedPlacements(), selectionFrames_, sheetPoint, view.zoom);
  }
  press.target = CanvasPressTarget::at(
      state_.placements(), view.sheetSize, sheetPoint, placementsTakeInput,
      [this](const Placement& placement, Point point) {
        return placementHit(placement, state_.sticker(placement.stickerID), point);
      });
  return press;
}

void CanvasWidget::mousePressEvent(QMouseEvent* event) {
  trackShift(event->modifiers());
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  abandonPress();
  press_ = pressAt(event->position());
  if (press_->pathEdit) {
    const Point at = press_->sheetPoint;
    pathEditStep(
        [&] { pathEditor_.pressed(at, displayedView().zoom, editorKeys(event->modifiers())); });
    repaintPathEdit();
    event->accept();
    return;
  }
  // A handle's drag starts at once, so that a click on it is a drag of length 0.
  if (const auto& handle = press_->handle) {
    if (handle->handle) {
      selectionOverlay_.resizeChanged(handle->placementID, *handle->handle, Point{},
                                      event->modifiers().testFlag(Qt::AltModifier));
    } else {
      selectionOverlay_.rotateChanged(handle->placementID, press_->sheetPoint, press_->sheetPoint);
    }
  }
  event->accept();
}

void CanvasWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseDoubleClickEvent(event);
    return;
  }
  if (pathEditorTakesPointer()) {
    // The first click of the pair was handled as a click; this one toggles the node.
    abandonPress();
    const CanvasViewGeometry view = displayedView();
    pathEditor_.doubleClicked(view.sheetPoint(pointOf(event->position())), view.zoom, undoManager_);
    update();
    event->accept();
    return;
  }
  mousePressEvent(event);
  if (!press_ || press_->handle || press_->target.kind != CanvasPressTarget::Kind::placement) {
    return;
  }
  press_->doubleClick = true;
  placementGestures_.doubleTap(*press_->target.placementID, libraryManager_, undoManager_);
}

void CanvasWidget::abandonPress() {
  if (!press_) return;
  const Press press = *press_;
  press_.reset();
  if (press.pathEdit) pathEditor_.resetGesture();
  if (press.handle) selectionOverlay_.endGestures(undoManager_);
  if (press.placementDrag && press.target.placementID) {
    placementGestures_.dragEnded(*press.target.placementID, undoManager_);
  }
  if (press.sheetDrag) sheetView_.marqueeEnded(true, false);
  if (panLive_ != Size{}) {
    panLive_ = Size{};
    update();
  }
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event) {
  trackShift(event->modifiers());
  if (!press_ || !(event->buttons() & Qt::LeftButton)) {
    if (state_.editSession().pathEditStickerID()) {
      const CanvasViewGeometry view = displayedView();
      const Point at = view.sheetPoint(pointOf(event->position()));
      if (pathEditStep([&] { return pathEditor_.hover(at, view.zoom); })) repaintPathEdit();
    }
    return;
  }
  Press& press = *press_;
  if (press.pathEdit) {
    const CanvasViewGeometry view = displayedView();
    pathEditStep([&] {
      pathEditor_.changed(view.sheetPoint(pointOf(event->position())), view.zoom,
                          editorKeys(event->modifiers()));
    });
    repaintPathEdit();
    return;
  }
  const QPointF translation = event->position() - press.position;
  const double distance = std::hypot(translation.x(), translation.y());
  const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
  if (distance >= kTapSlop) press.moved = true;
  // Both pan drags start after 10 points; the Shift one only while Shift is held. A handle's
  // drag is its own: there Shift only snaps the rotation.
  if (distance >= kPanMinimumDistance) {
    press.pan = true;
    if (shift && !press.handle) press.shiftPan = true;
  }
  const bool panning = press.shiftPan || (press.pan && isPanArmed());
  const Size live = panning ? Size{translation.x(), translation.y()} : Size{};
  if (live != panLive_) {
    panLive_ = live;
    update();
  }
  // Sheet points the pointer moved: a Shift pan moves the sheet along under it.
  const Point moved = Point{translation.x(), translation.y()} / displayedView().zoom;
  if (press.handle) {
    if (press.handle->handle) {
      selectionOverlay_.resizeChanged(press.handle->placementID, *press.handle->handle, moved,
                                      event->modifiers().testFlag(Qt::AltModifier));
    } else {
      selectionOverlay_.rotateChanged(press.handle->placementID, press.sheetPoint,
                                      press.sheetPoint + moved);
    }
    return;
  }
  if (press.target.kind == CanvasPressTarget::Kind::placement && !press.doubleClick) {
    if (length(moved) >= kPlacementDragMinimumDistance) press.placementDrag = true;
    if (press.placementDrag) {
      placementGestures_.dragChanged(*press.target.placementID, moved, isPanArmed() || shift);
    }
  }
  if (press.target.kind == CanvasPressTarget::Kind::sheet) {
    const double zoom = displayedView().zoom;
    if (distance / zoom >= kMarqueeMinimumDistance) press.sheetDrag = true;
    if (press.sheetDrag) {
      const Point current = displayedView().sheetPoint(pointOf(event->position()));
      sheetView_.marqueeChanged(press.sheetPoint, current,
                                sheetGesturesSuspended(event->modifiers()));
    }
  }
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
  trackShift(event->modifiers());
  if (!press_ || event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  const Press press = *press_;
  press_.reset();
  if (press.pathEdit) {
    const CanvasViewGeometry view = displayedView();
    pathEditStep([&] {
      pathEditor_.ended(view.sheetPoint(pointOf(event->position())), view.zoom,
                        editorKeys(event->modifiers()), undoManager_);
    });
    repaintPathEdit();
    return;
  }
  const QPointF translation = event->position() - press.position;
  panLive_ = Size{};
  // The Shift pan and the plain pan may both have recognised this drag; it moves the sheet
  // once, as its live preview showed.
  if (press.shiftPan || (press.pan && isPanArmed())) {
    const Size pan = view_.canvasPanOffset();
    setViewImmediately(view_.zoom(),
                       Size{pan.width + translation.x(), pan.height + translation.y()});
  }
  update();
  if (press.handle) {
    selectionOverlay_.endGestures(undoManager_);
    return;
  }
  if (press.target.kind == CanvasPressTarget::Kind::placement) {
    if (press.placementDrag) {
      placementGestures_.dragEnded(*press.target.placementID, undoManager_);
    } else if (!press.doubleClick && !isPanArmed()) {
      placementGestures_.tap(*press.target.placementID,
                             event->modifiers().testFlag(Qt::ControlModifier));
    }
    return;
  }
  const bool suspended = sheetGesturesSuspended(event->modifiers());
  if (press.target.kind == CanvasPressTarget::Kind::sheet && press.sheetDrag) {
    sheetView_.marqueeEnded(suspended, event->modifiers().testFlag(Qt::ControlModifier));
  }
  if (press.moved) return;
  switch (press.target.kind) {
    case CanvasPressTarget::Kind::sheet:
      sheetView_.backgroundTapped(suspended);
      break;
    case CanvasPressTarget::Kind::canvas:
      handleBackgroundTap();
      break;
    case CanvasPressTarget::Kind::placement:
      break;
  }
}

void CanvasWidget::wheelEvent(QWheelEvent* event) {
  // The print progress sheet keeps the canvas still.
  if (state_.printQueue().showProgress()) {
    event->ignore();
    return;
  }
  const ScrollInput input = WheelReading::of(*event).input();
  const bool zooms = scrollZooms(event->modifiers());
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
      pinchScale_ *= 1 + gesture->value();
      update();
      break;
    case Qt::EndNativeGesture:
      if (pinchAnchor_) {
        const CanvasViewGeometry view = stateView();
        const double zoom = CanvasView::clampedZoom(pinchScale_ * view.zoom);
        const Size pan = view.panZoomingAbout(zoom, pointOf(*pinchAnchor_));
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
  switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
      sheetView_.deleteKeyPressed(undoManager_);
      event->accept();
      return;
    case Qt::Key_Escape:
      sheetView_.escapeKeyPressed();
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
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
  const CanvasViewGeometry view = displayedView();
  const Point sheetPoint = view.sheetPoint(pointOf(event->pos()));
  if (state_.editSession().pathEditStickerID() && pathEditor_.isActive()) {
    event->accept();
    // The menu acts on the node under the pointer, which shows as hovered behind it.
    if (pathEditStep([&] { return pathEditor_.hover(sheetPoint, view.zoom); })) repaintPathEdit();
    showPathNodeMenu(event->globalPos());
    return;
  }
  const bool placementsTakeInput = !state_.editSession().pathEditStickerID() && !isPanArmed();
  const CanvasPressTarget target =
      CanvasPressTarget::at(state_.placements(), view.sheetSize, sheetPoint, placementsTakeInput);
  event->accept();
  if (target.kind == CanvasPressTarget::Kind::placement) {
    showPlacementMenu(*target.placementID, event->globalPos());
    return;
  }
  showContextMenu(event->globalPos());
}

void CanvasWidget::leaveEvent(QEvent* event) {
  if (pathEditStep([&] { return pathEditor_.hover(std::nullopt, displayedView().zoom); })) {
    repaintPathEdit();
  }
  QWidget::leaveEvent(event);
}

void CanvasWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (!drop_->accepts(*event->mimeData())) {
    event->ignore();
    return;
  }
  const bool sticker = SheetDrop::isStickerDrag(*event->mimeData());
  setDragOver(sticker, !sticker);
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
