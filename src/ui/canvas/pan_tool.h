#pragma once

#include <optional>

#include "ui/canvas/canvas_tool.h"
#include "ui/canvas/pan_drag.h"

namespace glimra {

class CanvasToolHost;

// Pans the sheet with a drag while pan mode is on or Space is held, under an open hand. The
// tool the pan is armed over keeps the rest: the pointer's hover, the keys, the context menu
// and the chrome, so the path editor still shows the node under the pointer and the selection
// its frame; only its presses stand aside.
class PanTool : public CanvasTool {
 public:
  PanTool(CanvasToolHost& host, CanvasTool& beneath) : host_(host), beneath_(&beneath) {}

  // The tool the pan is armed over.
  void setBeneath(CanvasTool& tool) { beneath_ = &tool; }

  void pressed(const CanvasPointer& pointer) override;
  void doubleClicked(const CanvasPointer& pointer) override { pressed(pointer); }
  bool holdsPress() const override { return drag_.has_value(); }
  void dragged(const CanvasPointer& pointer) override;
  void released(const CanvasPointer& pointer) override;
  void abandonPress() override;

  void hovered(std::optional<QPointF> position) override { beneath_->hovered(position); }
  bool keyPressed(const QKeyEvent& event) override { return beneath_->keyPressed(event); }
  void contextMenu(QPointF position, const QPoint& globalPosition) override {
    beneath_->contextMenu(position, globalPosition);
  }
  void paintChrome(QPainter& painter, const CanvasViewGeometry& view) override {
    beneath_->paintChrome(painter, view);
  }
  std::optional<Qt::CursorShape> cursor() const override { return Qt::OpenHandCursor; }

 private:
  CanvasToolHost& host_;
  CanvasTool* beneath_;
  std::optional<PanDrag> drag_;
};

}  // namespace glimra
