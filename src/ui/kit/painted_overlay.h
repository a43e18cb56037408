#pragma once

#include <QPainter>
#include <QRectF>
#include <QWidget>
#include <functional>

#include "ui/kit/appearance.h"

namespace glimra {

// A mark laid over other widgets, such as where a dragged row would land or that a pane takes
// dropped files: it only paints, lets every pointer event through to what lies beneath, and
// starts hidden, shown while there is something to point out.
class PaintedOverlay : public QWidget {
  Q_OBJECT

 public:
  // Draws the mark over `rect`, the whole overlay, on an antialiased painter.
  using Paint = std::function<void(QPainter& painter, const QRectF& rect, Appearance appearance)>;

  PaintedOverlay(Paint paint, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Paint paint_;
};

}  // namespace glimra
