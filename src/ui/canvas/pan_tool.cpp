/*
 * Runs one press at a time through a `PanDrag`, sending the host a preview offset on each move
 * and, at the release, the final offset or nullopt when the drag does not pan.
 */
#include "ui/canvas/pan_tool.h"

#include "ui/canvas/canvas_tool_host.h"

namespace glimra {

void PanTool::pressed(const CanvasPointer& pointer) {
  drag_.emplace(pointer.position);
}

void PanTool::dragged(const CanvasPointer& pointer) {
  if (!drag_) return;
  const bool shift = pointer.modifiers.testFlag(Qt::ShiftModifier);
  host_.previewPan(drag_->moved(pointer.position, shift, host_.isPanArmed()));
}

void PanTool::released(const CanvasPointer& pointer) {
  if (!drag_) return;
  const PanDrag drag = *drag_;
  // Cleared first, so `holdsPress()` is already false while the host ends the pan.
  drag_.reset();
  host_.endPan(drag.released(pointer.position, host_.isPanArmed()));
}

void PanTool::abandonPress() {
  if (!drag_) return;
  drag_.reset();
  host_.previewPan(Size{});
}

}  // namespace glimra
