#pragma once

class QWidget;

namespace glimra {

// For the length of a scope, the widget that has the keyboard focus is choosing the selection
// with its keys (a list's arrow keys): the keys stay with it. Views that take the focus when
// the selection changes (the canvas, so that Delete and Escape reach it) ask first and leave
// it alone. A selection made any other way (a click, a menu) is not marked.
class SelectingWithKeys {
 public:
  explicit SelectingWithKeys(QWidget& widget);
  ~SelectingWithKeys();
  SelectingWithKeys(const SelectingWithKeys&) = delete;
  SelectingWithKeys& operator=(const SelectingWithKeys&) = delete;

  // Whether the focused widget is choosing the selection with its keys right now.
  static bool isUnderWay();

 private:
  QWidget& widget_;
};

}  // namespace glimra
