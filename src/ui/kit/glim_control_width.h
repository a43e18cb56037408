#pragma once

#include <QtGlobal>
#include <optional>

class QWidget;

namespace glimra {

// How wide a control is laid out: exactly `width`, or between optional bounds.
struct GlimControlWidth {
  bool isFixed = false;
  qreal width = 0;           // when fixed
  std::optional<qreal> min;  // when flexible
  std::optional<qreal> max;  // when flexible

  static GlimControlWidth fixed(qreal width) { return {true, width, std::nullopt, std::nullopt}; }
  static GlimControlWidth flexible(std::optional<qreal> min = std::nullopt,
                                   std::optional<qreal> max = std::nullopt) {
    return {false, 0, min, max};
  }

  bool operator==(const GlimControlWidth&) const = default;

  // Sizes `control` by this rule: a fixed width, or stretching between the bounds.
  void apply(QWidget& control) const;
};

}  // namespace glimra
