#pragma once

#include <QPushButton>

namespace glimra {

// A push button of the style with the kit's focus ring drawn over it. The style shows no
// keyboard focus on a flat button, nor on a default one, whose outline always looks focused.
class FocusRingPushButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace glimra
