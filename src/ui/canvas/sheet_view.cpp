/*
 * Turns gestures and keys on the sheet into changes to the selection and the edit session. A
 * marquee drag keeps its two corners in the interaction's fields, and its end turns them into a
 * selection. While a sticker's path is being edited, marquee drags and background taps do nothing,
 * and Escape ends that editing instead of clearing the selection.
 */
#include "ui/canvas/sheet_view.h"

#include "state/app_state.h"
#include "ui/canvas/canvas_interaction.h"
#include "ui/canvas/marquee_selection.h"

namespace glimra {

void SheetView::marqueeChanged(Point start, Point current, bool suspended) {
  if (state_.editSession().pathEditStickerID() || suspended) return;
  const CanvasInteraction::Fields& f = interaction_.fields();
  if (f.dragID || f.resizingID) return;
  interaction_.update([&](CanvasInteraction::Fields& fields) {
    // Only the first event sets the start; later ones move the end.
    if (!fields.marqueeStart) fields.marqueeStart = start;
    fields.marqueeEnd = current;
  });
}

void SheetView::marqueeEnded(bool suspended, bool adding) {
  if (state_.editSession().pathEditStickerID()) return;
  if (!suspended) {
    if (const auto rect = interaction_.marqueeRect()) {
      state_.setSelection(marqueeSelection(state_.selection(), state_.placements(), *rect, adding));
      state_.setSelectedLibraryStickerID(std::nullopt);
    }
  }
  // Cleared after a suspended drag too, or the old start would anchor the next marquee.
  interaction_.update([](CanvasInteraction::Fields& fields) {
    fields.marqueeStart.reset();
    fields.marqueeEnd.reset();
  });
}

void SheetView::backgroundTapped(bool suspended) {
  if (state_.editSession().pathEditStickerID() || suspended) return;
  state_.setSelection({});
  state_.setSelectedLibraryStickerID(std::nullopt);
}

void SheetView::deleteKeyPressed(UndoManager* undoManager) {
  state_.deleteSelection(undoManager);
}

void SheetView::escapeKeyPressed() {
  if (!state_.editSession().pathEditStickerID()) {
    state_.setSelection({});
    return;
  }
  state_.editSession().endPathEditing();
}

// Path editing and its chosen nodes do not outlast a selection change; the result says whether
// anything is selected now.
bool SheetView::selectionChanged() {
  state_.editSession().setPathEditStickerID(std::nullopt);
  state_.editSession().setPathEditPlacementID(std::nullopt);
  state_.syncCutLayerSelection();
  state_.editSession().setSelectedCutPathNodeIndices({});
  return !state_.selection().empty();
}

}  // namespace glimra
