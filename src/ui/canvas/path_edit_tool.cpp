/*
 * Sends canvas input to the cut path editor or to a pan. The press decides which: it sets `pan_`
 * while the editor is inactive and `editing_` otherwise, and the moves and the release follow that
 * choice. Positions become sheet points through the view displayed at that moment. Presses, moves
 * and releases in the editor run inside `step()`, and the repaint after them covers the places
 * from before and after, so the tab icon area has to be taken before the step runs.
 */
#include "ui/canvas/path_edit_tool.h"

#include <QKeyEvent>
#include <QMenu>
#include <QRegion>
#include <QWidget>

#include "state/app_state.h"
#include "ui/canvas/canvas_interaction.h"
#include "ui/canvas/canvas_tool_host.h"
#include "ui/canvas/placement_tiles.h"
#include "ui/kit/symbol_image.h"

namespace glimra {
namespace {

CutPathEditorGestures::Keys editorKeys(Qt::KeyboardModifiers modifiers) {
  return {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::AltModifier)};
}

}  // namespace

PathEditTool::PathEditTool(CanvasToolHost& host, AppState& state, CanvasInteraction& interaction)
    : host_(host), state_(state), interaction_(interaction), editor_(state, interaction) {}

void PathEditTool::pressed(const CanvasPointer& pointer) {
  if (!editor_.isActive()) {
    // The drag starts with or without Shift; `PanDrag` decides from the later moves whether it
    // pans.
    pan_.emplace(pointer.position);
    return;
  }
  editing_ = true;
  const CanvasViewGeometry view = host_.displayedView();
  const Point at = view.sheetPoint(pointOf(pointer.position));
  const QRegion tabIcons = tabIconArea(view);
  step([&] { editor_.pressed(at, view.zoom, editorKeys(pointer.modifiers)); });
  repaint(tabIcons);
}

void PathEditTool::doubleClicked(const CanvasPointer& pointer) {
  if (!editor_.isActive()) {
    pressed(pointer);
    return;
  }
  // The first click of the pair was handled as a click; this one toggles the node.
  const CanvasViewGeometry view = host_.displayedView();
  // Sets neither `editing_` nor `pan_`, so after the first click's release the moves and release
  // of this press do nothing.
  editor_.doubleClicked(view.sheetPoint(pointOf(pointer.position)), view.zoom,
                        &host_.undoManager());
  // This edit runs outside `step()` and gathers no damage, so the whole canvas is updated.
  host_.widget().update();
}

void PathEditTool::dragged(const CanvasPointer& pointer) {
  if (pan_) {
    const bool shift = pointer.modifiers.testFlag(Qt::ShiftModifier);
    host_.previewPan(pan_->moved(pointer.position, shift, host_.isPanArmed()));
    return;
  }
  if (!editing_) return;
  const CanvasViewGeometry view = host_.displayedView();
  const QRegion tabIcons = tabIconArea(view);
  step([&] {
    editor_.changed(view.sheetPoint(pointOf(pointer.position)), view.zoom,
                    editorKeys(pointer.modifiers));
  });
  repaint(tabIcons);
}

void PathEditTool::released(const CanvasPointer& pointer) {
  if (pan_) {
    const PanDrag pan = *pan_;
    // Copied and cleared before the host is called, so the press no longer counts as held during
    // `endPan()`.
    pan_.reset();
    host_.endPan(pan.released(pointer.position, host_.isPanArmed()));
    return;
  }
  if (!editing_) return;
  // Cleared before the step, so `holdsPress()` is false while the editor ends its gesture.
  editing_ = false;
  const CanvasViewGeometry view = host_.displayedView();
  const QRegion tabIcons = tabIconArea(view);
  step([&] {
    editor_.ended(view.sheetPoint(pointOf(pointer.position)), view.zoom,
                  editorKeys(pointer.modifiers), &host_.undoManager());
  });
  repaint(tabIcons);
}

void PathEditTool::abandonPress() {
  if (pan_) {
    pan_.reset();
    // No `endPan()` follows an abandoned press, so the previewed offset is put back to zero here.
    host_.previewPan(Size{});
  }
  if (editing_) {
    editing_ = false;
    editor_.resetGesture();
  }
}

void PathEditTool::hovered(std::optional<QPointF> position) {
  const CanvasViewGeometry view = host_.displayedView();
  const std::optional<Point> at =
      position ? std::optional<Point>(view.sheetPoint(pointOf(*position))) : std::nullopt;
  // Hovering moves no node, so the tab icons stay where they are.
  if (step([&] { return editor_.hover(at, view.zoom); })) repaint(QRegion());
}

bool PathEditTool::keyPressed(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
      // The selected points of the edited path; none selected, nothing.
      state_.deleteSelection(&host_.undoManager());
      // Reported as handled even when nothing was selected to delete.
      return true;
    case Qt::Key_Escape:
      editor_.exitPathEditing();
      return true;
    default:
      return false;
  }
}

void PathEditTool::contextMenu(QPointF position, const QPoint& globalPosition) {
  if (!editor_.isActive()) {
    host_.showCanvasMenu(globalPosition);
    return;
  }
  // The menu acts on the node under the pointer, which shows as hovered behind it.
  hovered(position);
  showNodeMenu(globalPosition);
}

void PathEditTool::paintChrome(QPainter& painter, const CanvasViewGeometry& view) {
  // Kept for the next `repaint()`, which must also cover where the chrome was. Rounding goes
  // outwards, so edges at 10.3 and 20.6 become 10 and 21; when nothing is reported drawn, the area
  // is empty.
  chromeArea_ = chrome(view).draw(painter).value_or(QRectF()).toAlignedRect();
}

ViewportCutPathEditorChrome PathEditTool::chrome(const CanvasViewGeometry& view) {
  return {state_,
          interaction_.fields(),
          interaction_.pathMarqueeRect(),
          view.sheetOrigin(),
          view.zoom,
          {},
          editor_.hoveredNode(),
          &anchorSprites_,
          host_.cutResolver()};
}

// Empty when no path is being edited or its sticker is not found, which adds nothing to the
// damage.
QRegion PathEditTool::tabIconArea(const CanvasViewGeometry& view) const {
  const auto stickerID = state_.editSession().pathEditStickerID();
  const Sticker* sticker = stickerID ? state_.sticker(*stickerID) : nullptr;
  if (!sticker) return {};
  return PlacementTiles::tabIconArea(state_.placements(), *sticker, view, host_.cutResolver());
}

void PathEditTool::repaint(const QRegion& tabIconsBefore) {
  QWidget& canvas = host_.widget();
  // Without an edited sticker there is nothing to work the damage out from, so everything is
  // updated.
  if (!state_.editSession().pathEditStickerID()) {
    canvas.update();
    return;
  }
  const CanvasViewGeometry view = host_.displayedView();
  // Starts from the area last painted, then adds the one the chrome would change now; with either
  // missing, old marks could stay or new ones not appear.
  QRegion damage(chromeArea_);
  if (const auto area = chrome(view).changingArea()) damage += area->toAlignedRect();
  // Artwork cropped to the path follows it on every placement of the sticker, and so do the
  // peel tabs placed along it: where their icons were and are.
  const Sticker* sticker = state_.sticker(*state_.editSession().pathEditStickerID());
  if (sticker && sticker->cropRasterToCutLine) {
    for (const Placement& placement : state_.placements()) {
      if (placement.stickerID != sticker->id || !placement.visible) continue;
      damage += PlacementTiles::reach(placement, view).toAlignedRect();
    }
  }
  damage += tabIconsBefore;
  damage += tabIconArea(view);
  canvas.update(damage);
}

void PathEditTool::showNodeMenu(const QPoint& globalPosition) {
  const std::vector<CutPathNodeMenuItem> items = editor_.menuItems();
  if (items.empty()) return;
  QMenu menu(&host_.widget());
  for (const CutPathNodeMenuItem& item : items) {
    // The action travels as an int in the entry's data and is cast back once the user has chosen.
    menu.addAction(symbolIcon(item.symbol), item.title)->setData(int(item.action));
  }
  // Blocks until the menu closes, and gives null when it is dismissed without a choice.
  const QAction* chosen = menu.exec(globalPosition);
  if (!chosen) return;
  editor_.perform(CutPathNodeMenuItem::Action(chosen->data().toInt()), &host_.undoManager());
}

}  // namespace glimra
