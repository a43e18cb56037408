/*
 * Watches a widget through an event filter that schedules a repaint on Enter and Leave and lets
 * every event continue to the widget.
 */
#include "ui/kit/hover_repaint.h"

#include <QEvent>
#include <QWidget>

namespace glimra {
namespace {

class HoverRepaint : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
      static_cast<QWidget*>(watched)->update();
    }
    return false;
  }
};

}  // namespace

void repaintOnHover(QWidget& widget) {
  // The filter is a child of the widget it watches, so it is deleted along with it.
  widget.installEventFilter(new HoverRepaint(&widget));
}

}  // namespace glimra
