#include "ui/kit/selecting_with_keys.h"

#include <QApplication>
#include <QWidget>

namespace glimra {
namespace {

// A dynamic property of the widget itself, so that nothing outlives the scope but the widget.
constexpr const char* kProperty = "glimraSelectingWithKeys";

}  // namespace

SelectingWithKeys::SelectingWithKeys(QWidget& widget) : widget_(widget) {
  widget_.setProperty(kProperty, true);
}

SelectingWithKeys::~SelectingWithKeys() {
  widget_.setProperty(kProperty, QVariant());
}

bool SelectingWithKeys::isUnderWay() {
  const QWidget* focused = QApplication::focusWidget();
  return focused != nullptr && focused->property(kProperty).toBool();
}

}  // namespace glimra
