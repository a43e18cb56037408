#pragma once

#include <QAbstractButton>

namespace glimra {

// One of the picker's buttons as the keyboard knows it: it lies over a button the picker paints,
// is a Tab stop that Space and Return press, and draws only its focus ring, just around the
// painted capsule. The pointer goes through it to the picker, which answers hovers and clicks.
class DevicePickerKeyButton : public QAbstractButton {
  Q_OBJECT

 public:
  DevicePickerKeyButton(const QString& text, QWidget* parent);

  // Over the painted button at `button` (the picker's coordinates), with room for the ring.
  void placeOver(const QRectF& button);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace glimra
