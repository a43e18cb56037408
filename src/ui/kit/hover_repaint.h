#pragma once

class QWidget;

namespace glimra {

// Repaints `widget` whenever the pointer enters or leaves it, for widgets that draw a hover
// look from QWidget::underMouse().
void repaintOnHover(QWidget& widget);

}  // namespace glimra
