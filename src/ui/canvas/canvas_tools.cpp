/*
 * Keeps the three tools alive as members and switches a pointer between them, so changing the
 * active tool destroys no tool's state.
 */
#include "ui/canvas/canvas_tools.h"

#include "state/app_state.h"
#include "ui/canvas/canvas_tool_host.h"

namespace glimra {

CanvasTools::CanvasTools(CanvasToolHost& host, AppState& state, CanvasInteraction& interaction)
    : host_(host),
      state_(state),
      select_(host, state, interaction),
      pathEdit_(host, state, interaction),
      pan_(host, select_),
      active_(&select_) {}

void CanvasTools::pick() {
  CanvasTool& beneath =
      state_.editSession().pathEditStickerID() ? static_cast<CanvasTool&>(pathEdit_) : select_;
  // Set even when panning is not armed, so the pan tool has the current one beneath it before it
  // takes over.
  pan_.setBeneath(beneath);
  active_ = host_.isPanArmed() ? &pan_ : &beneath;
}

}  // namespace glimra
