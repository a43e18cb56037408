#pragma once

#include <QWidget>

namespace glimra {

// The copies stepper as the keyboard knows it: it lies over the stepper the print button paints,
// is a Tab stop of its own and draws only its focus ring. Up and Down (or + and -) ask for one
// step each press; Return or a digit asks to type the copies. The pointer goes through it to the
// print button, which answers hovers and presses.
class CopiesKeyStop : public QWidget {
  Q_OBJECT

 public:
  explicit CopiesKeyStop(QWidget* parent);

 signals:
  void stepped(int step);
  // `typed` is the digit that starts the number afresh, or empty for Return.
  void editRequested(const QString& typed);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace glimra
