#pragma once

#include <QLabel>

#include "ui/kit/color.h"

namespace glimra {

// A label (wrapping, rich or plain, as QLabel offers) whose text takes a theme colour and
// takes it again whenever the look it sits in changes: a colour resolved once would stay
// light-look ink on a dark window when the desktop's dark look arrives after the label is
// made, or when the user switches looks.
class TintedLabel : public QLabel {
 public:
  TintedLabel(const QString& text, const Color& color, QWidget* parent = nullptr);

  void setColor(const Color& color);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyColor();

  Color color_;
};

}  // namespace glimra
