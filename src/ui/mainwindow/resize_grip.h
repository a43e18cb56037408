#pragma once

#include <QPointF>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/mainwindow/pane_layout.h"

namespace glimra {

// The thin drag handle between two panes. A drag that has moved far enough hands the
// owner a new width for the pane, measured from the width the pane had when the drag
// began, so the edge follows the pointer; the owner limits it.
class ResizeGrip : public QWidget {
  Q_OBJECT

 public:
  ResizeGrip(GripEdge edge, std::function<void(double)> onDrag,
             std::function<double()> currentValue, QWidget* parent = nullptr);

  GripEdge edge() const { return edge_; }
  bool isHovered() const { return underMouse(); }
  bool isDragging() const { return isDragging_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  GripEdge edge_;
  std::function<void(double)> onDrag_;
  std::function<double()> currentValue_;
  std::optional<QPointF> pressPosition_;  // global, while the button is down
  std::optional<double> startValue_;      // the pane's width when the drag began
  bool isDragging_ = false;
};

}  // namespace glimra
