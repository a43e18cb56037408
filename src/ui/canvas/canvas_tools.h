#pragma once

#include "ui/canvas/canvas_tool.h"
#include "ui/canvas/pan_tool.h"
#include "ui/canvas/path_edit_tool.h"
#include "ui/canvas/select_tool.h"

namespace glimra {

class AppState;
class CanvasInteraction;
class CanvasToolHost;

// The canvas's tools and the one place that picks the active one from the editing state: the
// pan tool while pan mode is on or Space is held, over the path-edit tool while a cut path is
// edited, else over the select tool.
class CanvasTools {
 public:
  CanvasTools(CanvasToolHost& host, AppState& state, CanvasInteraction& interaction);

  CanvasTool& active() const { return *active_; }
  // Picks the active tool anew after the editing state or the pan's arming changed.
  void pick();

  SelectTool& select() { return select_; }
  PathEditTool& pathEdit() { return pathEdit_; }

 private:
  CanvasToolHost& host_;
  const AppState& state_;
  SelectTool select_;
  PathEditTool pathEdit_;
  PanTool pan_;
  CanvasTool* active_;
};

}  // namespace glimra
