#pragma once

#include <QWidget>
#include <array>

#include "ui/kit/color.h"

namespace glimra {

// A thin rule of three brand colours: a segment that takes the width left over, then one of
// 72 pt and one of 36 pt.
class BrandRuleView : public QWidget {
  Q_OBJECT

 public:
  struct Segment {
    qreal x;
    qreal width;
    Color color;
  };

  explicit BrandRuleView(bool reversed = false, QWidget* parent = nullptr);

  bool reversed() const { return reversed_; }

  // Left to right: magenta, cyan, yellow; reversed: yellow, magenta, cyan.
  static std::array<Segment, 3> segments(qreal width, bool reversed);

  static constexpr qreal lineHeight = 1.5;
  static constexpr qreal opacity = 0.7;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool reversed_;
};

}  // namespace glimra
