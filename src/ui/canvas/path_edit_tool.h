#pragma once

#include <QRect>
#include <QRegion>
#include <QScopedValueRollback>
#include <optional>

#include "ui/canvas/canvas_tool.h"
#include "ui/canvas/cut_path_anchor_sprites.h"
#include "ui/canvas/cut_path_editor_gestures.h"
#include "ui/canvas/pan_drag.h"
#include "ui/canvas/viewport_cut_path_editor_chrome.h"

namespace glimra {

class AppState;
class CanvasInteraction;
class CanvasToolHost;

// Edits the cut path of a sticker on the sheet, the canvas's tool while a path is edited. Its
// presses, drags, clicks and double clicks go to the editor's gestures, its chrome is the
// editor's, the node under the pointer is enlarged, and the right button opens the node's
// menu. Delete removes the selected points and Escape ends path editing. While the edited
// sticker has no path to edit here, a press can only pan with Shift and the right button
// opens the canvas's menu.
//
// A step of the editor's gestures changes nothing but the path, its nodes' selection and the
// gesture: what it changed is repainted once the step is over, and only where the editor's
// chrome was and is, with the placements whose pictures follow the path.
class PathEditTool : public CanvasTool {
 public:
  PathEditTool(CanvasToolHost& host, AppState& state, CanvasInteraction& interaction);

  void pressed(const CanvasPointer& pointer) override;
  void doubleClicked(const CanvasPointer& pointer) override;
  bool holdsPress() const override { return editing_ || pan_; }
  void dragged(const CanvasPointer& pointer) override;
  void released(const CanvasPointer& pointer) override;
  void abandonPress() override;

  void hovered(std::optional<QPointF> position) override;
  bool keyPressed(const QKeyEvent& event) override;
  void contextMenu(QPointF position, const QPoint& globalPosition) override;
  void paintChrome(QPainter& painter, const CanvasViewGeometry& view) override;

  // Whether a step of the editor's gestures is running: the canvas leaves its repaint to the
  // tool.
  bool isStepping() const { return stepping_; }

 private:
  template <class Step>
  auto step(Step&& run) {
    const QScopedValueRollback running(stepping_, true);
    return run();
  }
  // Repaints what a step changed; the peel-tab icons it may have moved were in
  // `tabIconsBefore`.
  void repaint(const QRegion& tabIconsBefore);
  QRegion tabIconArea(const CanvasViewGeometry& view) const;
  ViewportCutPathEditorChrome chrome(const CanvasViewGeometry& view);
  void showNodeMenu(const QPoint& globalPosition);

  CanvasToolHost& host_;
  AppState& state_;
  CanvasInteraction& interaction_;
  CutPathEditorGestures editor_;
  CutPathAnchorSprites anchorSprites_;
  bool editing_ = false;        // the editor took the press in progress
  std::optional<PanDrag> pan_;  // the press in progress, when the editor had no path
  bool stepping_ = false;
  // Where the chrome last painted what a step may change, canvas points.
  QRect chromeArea_;
};

}  // namespace glimra
