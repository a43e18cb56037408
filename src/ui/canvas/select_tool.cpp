/*
 * Drives selecting, moving, resizing, rotating and marquee selection from pointer and key events.
 * A press is hit-tested once and kept in press_; later drags and the release act on that stored
 * target, whatever then lies under the pointer. Each gesture goes to a helper: the overlay for
 * handles, the placement view for placements, the sheet view for the marquee and empty taps. A
 * press ends through released or abandonPress, or when the placement whose handle is held leaves
 * the selection. The context menu stands apart and finds its own target.
 */
#include "ui/canvas/select_tool.h"

#include <QKeyEvent>
#include <QMenu>
#include <cmath>

#include "library/library_manager.h"
#include "state/app_state.h"
#include "state/placement_index.h"
#include "ui/canvas/canvas_tool_host.h"
#include "ui/canvas/placement_context_menu.h"
#include "ui/canvas/placement_hit_shape.h"
#include "ui/canvas/viewport_selection_chrome.h"
#include "ui/kit/fill_swatch_icon.h"
#include "ui/kit/symbol_image.h"

namespace glimra {
namespace {

// Sheet points the sheet's marquee waits for.
constexpr double kMarqueeMinimumDistance = 4;
// Sheet points a placement's drag waits for; a shorter movement is a click.
constexpr double kPlacementDragMinimumDistance = 2;

}  // namespace

// The frame lookup captures the state by reference, so the state must outlive the tool.
// lastSelection_ starts as the current selection, so that announcing it again is not taken for a
// change.
SelectTool::SelectTool(CanvasToolHost& host, AppState& state, CanvasInteraction& interaction)
    : host_(host),
      state_(state),
      sheet_(state, interaction),
      placements_(state, interaction),
      overlay_(state, interaction),
      frames_([&state](const Uuid& id) { return state.sticker(id); }, host.cutResolver()),
      lastSelection_(state.selection()) {}

SelectTool::Press SelectTool::pressAt(QPointF position) {
  const CanvasViewGeometry view = host_.displayedView();
  const Point sheetPoint = view.sheetPoint(pointOf(position));
  Press press{PanDrag(position), sheetPoint};
  // Handles are looked for only while the layout is unlocked, on the same placements and frames
  // that paintChrome draws.
  if (!state_.layoutLocked()) {
    press.handle = selectionHandleAt(selectedPlacements(), frames_, sheetPoint, view.zoom);
  }
  // The target is found even when a handle was hit; the handlers check the handle first, so it
  // wins over what lies beneath.
  press.target =
      CanvasPressTarget::at(state_.placements(), view.sheetSize, sheetPoint, true,
                            [this](const Placement& placement, Point point) {
                              return placementHit(placement, state_.sticker(placement.stickerID),
                                                  point, host_.knownArtworkClip(placement));
                            });
  return press;
}

void SelectTool::pressed(const CanvasPointer& pointer) {
  press_ = pressAt(pointer.position);
  // A handle's drag starts at once, so that a click on it is a drag of length 0.
  if (const auto& handle = press_->handle) {
    // An entry without an inner handle stands for rotation; one with it names the resize handle.
    if (handle->handle) {
      overlay_.resizeChanged(handle->placementID, *handle->handle, Point{},
                             pointer.modifiers.testFlag(Qt::AltModifier));
    } else {
      overlay_.rotateChanged(handle->placementID, press_->sheetPoint, press_->sheetPoint);
    }
  }
}

void SelectTool::doubleClicked(const CanvasPointer& pointer) {
  // Qt sends a double click in place of the second press, so the press has to be set up here for
  // the drag and release that follow.
  pressed(pointer);
  if (!press_ || press_->handle || press_->target.kind != CanvasPressTarget::Kind::placement) {
    return;
  }
  // The flag keeps the rest of this press from dragging the placement, and its release from
  // counting as another tap.
  press_->doubleClick = true;
  placements_.doubleTap(*press_->target.placementID, host_.libraryManager(), &host_.undoManager());
}

void SelectTool::abandonPress() {
  if (!press_) return;
  // Copied and cleared before any gesture is ended, so that a call coming back into the tool finds
  // no press in progress.
  const Press press = *press_;
  press_.reset();
  if (press.handle) overlay_.endGestures(&host_.undoManager());
  const bool onPlacement = press.target.kind == CanvasPressTarget::Kind::placement;
  if (press.dragging && onPlacement) {
    placements_.dragEnded(*press.target.placementID, &host_.undoManager());
  }
  if (press.dragging && press.target.kind == CanvasPressTarget::Kind::sheet) {
    // The first argument is the one released fills with its suspended state, so an abandoned
    // marquee ends as a suspended one, and adds nothing.
    sheet_.marqueeEnded(true, false);
  }
  // A zero pan takes back whatever pan the drag was previewing.
  host_.previewPan(Size{});
}

void SelectTool::dragged(const CanvasPointer& pointer) {
  if (!press_) return;
  Press& press = *press_;
  const bool shift = pointer.modifiers.testFlag(Qt::ShiftModifier);
  // A handle's drag is its own: there Shift only snaps the rotation.
  host_.previewPan(press.pan.moved(pointer.position, shift && !press.handle, host_.isPanArmed()));
  // Measured from the press, not from the last event: the helpers get the whole movement each
  // time, as the rotation's press.sheetPoint + moved shows.
  const QPointF translation = press.pan.translation(pointer.position);
  // Sheet points the pointer moved: a Shift pan moves the sheet along under it.
  const Point moved = pointOf(translation) / host_.displayedView().zoom;
  if (press.handle) {
    if (press.handle->handle) {
      overlay_.resizeChanged(press.handle->placementID, *press.handle->handle, moved,
                             pointer.modifiers.testFlag(Qt::AltModifier));
    } else {
      overlay_.rotateChanged(press.handle->placementID, press.sheetPoint, press.sheetPoint + moved);
    }
    return;
  }
  switch (press.target.kind) {
    case CanvasPressTarget::Kind::placement:
      if (press.doubleClick) return;
      // Once set, the flag stays set, so moving back towards the start keeps updating the drag.
      // The distance is in sheet points: 6 canvas points at zoom 2 are 3 and start a drag, while
      // at zoom 4 they are 1.5 and remain a click.
      if (length(moved) >= kPlacementDragMinimumDistance) press.dragging = true;
      if (press.dragging) {
        placements_.dragChanged(*press.target.placementID, moved, host_.isPanArmed() || shift);
      }
      return;
    case CanvasPressTarget::Kind::sheet: {
      const double distance = std::hypot(translation.x(), translation.y());
      if (distance / host_.displayedView().zoom >= kMarqueeMinimumDistance) press.dragging = true;
      if (press.dragging) {
        // The far corner is read through the view as displayed now, while the near one stays the
        // sheet point of the press.
        const Point current = host_.displayedView().sheetPoint(pointOf(pointer.position));
        sheet_.marqueeChanged(press.sheetPoint, current, sheetGesturesSuspended(pointer.modifiers));
      }
      return;
    }
    // A press outside the sheet starts no gesture of its own; only the pan preview above follows
    // it.
    case CanvasPressTarget::Kind::canvas:
      return;
  }
}

void SelectTool::released(const CanvasPointer& pointer) {
  if (!press_) return;
  const Press press = *press_;
  // Cleared first for the same reason as in abandonPress; everything below works on the copy.
  press_.reset();
  // The pan is ended for every kind of press, handles included, before the branches that return
  // early.
  host_.endPan(press.pan.released(pointer.position, host_.isPanArmed()));
  UndoManager* undoManager = &host_.undoManager();
  if (press.handle) {
    overlay_.endGestures(undoManager);
    return;
  }
  const bool adding = pointer.modifiers.testFlag(Qt::ControlModifier);
  if (press.target.kind == CanvasPressTarget::Kind::placement) {
    if (press.dragging) {
      placements_.dragEnded(*press.target.placementID, undoManager);
    } else if (!press.doubleClick && !host_.isPanArmed()) {
      // A tap needs a press that did not drag, was not a double click (doubleTap has already run)
      // and came without an armed pan.
      placements_.tap(*press.target.placementID, adding);
    }
    return;
  }
  const bool suspended = sheetGesturesSuspended(pointer.modifiers);
  if (press.target.kind == CanvasPressTarget::Kind::sheet && press.dragging) {
    sheet_.marqueeEnded(suspended, adding);
  }
  // Only presses on the sheet or around it get this far; handles and placements have returned
  // above.
  if (!press.pan.isTap()) return;
  // Shift keeps a tap on the sheet from emptying the selection, not one around it.
  sheet_.backgroundTapped(press.target.kind == CanvasPressTarget::Kind::sheet ? suspended
                                                                              : host_.isPanArmed());
}

bool SelectTool::sheetGesturesSuspended(Qt::KeyboardModifiers modifiers) const {
  return SheetView::backgroundGesturesSuspended(host_.isPanArmed(),
                                                modifiers.testFlag(Qt::ShiftModifier));
}

// The result tells the caller whether the key was used. Delete and Escape count as used even with
// nothing selected.
bool SelectTool::keyPressed(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
      sheet_.deleteKeyPressed(&host_.undoManager());
      return true;
    case Qt::Key_Escape:
      sheet_.escapeKeyPressed();
      return true;
    default:
      return false;
  }
}

void SelectTool::contextMenu(QPointF position, const QPoint& globalPosition) {
  const CanvasViewGeometry view = host_.displayedView();
  // The target is looked up afresh, so the menu does not depend on a press having been recorded.
  const CanvasPressTarget target = CanvasPressTarget::at(
      state_.placements(), view.sheetSize, view.sheetPoint(pointOf(position)), !host_.isPanArmed());
  if (target.kind == CanvasPressTarget::Kind::placement) {
    showPlacementMenu(*target.placementID, globalPosition);
    return;
  }
  host_.showCanvasMenu(globalPosition);
}

void SelectTool::paintChrome(QPainter& painter, const CanvasViewGeometry& view) {
  if (state_.selection().empty()) return;
  const std::vector<Placement> selected = selectedPlacements();
  // The lock is passed inverted, in step with pressAt, which ignores handles while the layout is
  // locked.
  ViewportSelectionChrome{selected, frames_, view.sheetOrigin(), view.zoom, !state_.layoutLocked()}
      .draw(painter);
}

// The copies follow the order of the state's placements, not that of the selection, and an id in
// the selection without a placement is left out.
std::vector<Placement> SelectTool::selectedPlacements() const {
  std::vector<Placement> selected;
  for (const Placement& placement : state_.placements()) {
    if (state_.selection().contains(placement.id)) selected.push_back(placement);
  }
  return selected;
}

void SelectTool::placementsChanged() {
  endHandleGesturesLeaving();
  overlay_.placementsChanged();
}

bool SelectTool::selectionAssigned() {
  // Runs before the comparison below, so a handle gesture is checked on each announcement, even
  // one that repeats the same selection.
  endHandleGesturesLeaving();
  // Only a real change counts: the state announces every assignment.
  if (state_.selection() == lastSelection_) return false;
  // Stored before the sheet is told, so a repeated announcement during that call compares as
  // unchanged.
  lastSelection_ = state_.selection();
  return sheet_.selectionChanged();
}

// Both callers use this to stop a resize or rotation whose placement is no longer selected. The
// overlay decides whether the gesture ends, which is why its state is asked again afterwards.
void SelectTool::endHandleGesturesLeaving() {
  if (!overlay_.isResizing() && !overlay_.isRotating()) return;
  overlay_.endGesturesLeaving(state_.selection(), &host_.undoManager());
  if (overlay_.isResizing() || overlay_.isRotating() || !press_ || !press_->handle) return;
  // The press is over; a pan it was showing ends with it.
  press_.reset();
  host_.previewPan(Size{});
}

void SelectTool::showPlacementMenu(const Uuid& placementID, const QPoint& globalPosition) {
  const Placement* found = findPlacement(state_, placementID);
  if (!found) return;
  // Copied because menu.exec runs its own event loop: the state's placements may change while the
  // menu is open and leave the pointer dangling.
  const Placement placement = *found;
  // The sticker as it is now is the one the items act on.
  const Sticker* current = state_.sticker(placement.stickerID);
  // A copy for the same reason. It is empty when the id finds no sticker, and the actions that
  // need one then do nothing.
  const std::optional<Sticker> sticker = current ? std::optional<Sticker>(*current) : std::nullopt;
  // Stays empty when the sheet has no background colour or its hex text cannot be read; otherwise
  // it is resolved for the light appearance.
  std::optional<QColor> sheetColor;
  if (const auto& hex = state_.sheetSettings().backgroundColorHex) {
    if (const auto color = Color::fromHex(QString::fromStdString(*hex))) {
      sheetColor = color->resolved(Appearance::light);
    }
  }
  // These values are matched to fields by position, and neighbouring ones are booleans, so
  // reordering the struct's fields would swap meanings without a compile error.
  const PlacementMenuInputs inputs{state_.layoutLocked(),
                                   state_.selection().size(),
                                   state_.selection().contains(placementID),
                                   state_.sheetSupportsCut(),
                                   sticker.has_value(),
                                   sticker && sticker->fileURL,
                                   sticker && sticker->hasCustomCutPath(),
                                   sticker && sticker->cropRasterToCutLine,
                                   sheetColor};
  using Action = PlacementMenuItem::Action;
  QMenu menu(&host_.widget());
  for (const PlacementMenuItem& item : placementMenuItems(inputs)) {
    if (item.action == Action::separator) {
      menu.addSeparator();
      continue;
    }
    if (item.action == Action::fillBackground) {
      QMenu* submenu = menu.addMenu(symbolIcon(item.symbol), item.title);
      for (const FillBackgroundItem& swatch : item.fills) {
        QAction* choice = submenu->addAction(fillSwatchIcon(swatch.color), swatch.title);
        // All swatches share one action number; the colour chosen travels in the "fill" property
        // and is read back after the menu closes.
        choice->setData(int(Action::fillBackground));
        choice->setProperty("fill", swatch.color);
      }
      continue;
    }
    QAction* action = menu.addAction(symbolIcon(item.symbol), item.title);
    action->setEnabled(item.enabled);
    action->setData(int(item.action));
  }
  // Blocks until the menu closes and returns the entry picked, those of the submenu included, or
  // null when it is dismissed.
  const QAction* chosen = menu.exec(globalPosition);
  if (!chosen) return;
  const Action action = Action(chosen->data().toInt());
  LibraryManager& library = host_.libraryManager();
  UndoManager* undoManager = &host_.undoManager();
  switch (action) {
    case Action::copy:
      // Copy, duplicate and delete work on the whole selection, so the placement under the menu
      // has to be in it first.
      placements_.selectIfNeeded(placementID);
      state_.copySelectedPlacements();
      break;
    case Action::duplicate:
      placements_.selectIfNeeded(placementID);
      state_.duplicateSelectedPlacements(undoManager);
      break;
    case Action::replaceImage:
      placements_.selectIfNeeded(placementID);
      library.replaceImage(placement.stickerID, placementID, undoManager);
      break;
    case Action::editPath:
      // Takes the same route as a double click on the placement.
      placements_.doubleTap(placementID, library, undoManager);
      break;
    case Action::savePackage:
      placements_.selectIfNeeded(placementID);
      if (sticker) library.exportStickerPackage(*sticker, placement.size);
      break;
    case Action::removeBackground:
      // Acts on the sticker by id, so the selection is left as it is.
      if (sticker) library.removeBackground(sticker->id, undoManager);
      break;
    case Action::fillBackground:
      if (sticker) {
        library.fillBackground(sticker->id, chosen->property("fill").value<QColor>(), std::nullopt,
                               undoManager);
      }
      break;
    case Action::toggleCrop:
      if (sticker) {
        // Inverts the value copied before the menu opened, which is the one its entry was built
        // from.
        state_.setCropToCutLine(!sticker->cropRasterToCutLine, sticker->id, undoManager);
      }
      break;
    case Action::deleteSelection:
      placements_.selectIfNeeded(placementID);
      state_.deleteSelectedPlacements(undoManager);
      break;
    // A separator cannot be picked; the case is here to keep the switch complete.
    case Action::separator:
      break;
  }
}

}  // namespace glimra
