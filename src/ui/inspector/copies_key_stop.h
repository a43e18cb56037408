#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

namespace glimra {

// The copies stepper as the keyboard knows it: it lies over the stepper the print button paints,
// is a Tab stop of its own and draws only its focus ring. Up and Down (or + and -) ask for one
// step each press; Return or a digit asks to type the copies. The pointer goes through it to the
// print button, which answers hovers and presses. Its ring takes `ringColour`, the colour that
// shows on the button as it is drawn now.
class CopiesKeyStop : public QWidget {
  Q_OBJECT

 public:
  CopiesKeyStop(std::function<QColor()> ringColour, QWidget* parent);

 signals:
  void stepped(int step);
  // `typed` is the digit that starts the number afresh, or empty for Return.
  void editRequested(const QString& typed);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<QColor()> ringColour_;
};

}  // namespace glimra
