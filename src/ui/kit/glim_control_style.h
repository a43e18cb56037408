#pragma once

#include <optional>

#include "ui/kit/color.h"

namespace glimra {

// The colours and corner radius a control of the kit is drawn with.
struct GlimControlStyle {
  Color tint;        // on toggles, slider fills, selected segments, prominent buttons
  Color track;       // slider tracks and toggles that are off
  Color surface;     // plain buttons and picker rows
  Color stroke;      // borders of plain buttons, picker rows and toggles
  Color foreground;  // text of plain buttons and unselected segments
  Color muted;       // carried for callers
  Color thumb;       // carried for callers
  qreal cornerRadius = 8;
  // Text of a prominent button; absent: white in the dark look, ink in the light one.
  std::optional<Color> prominentForeground;

  bool operator==(const GlimControlStyle&) const = default;

  static const GlimControlStyle& magenta();
  static const GlimControlStyle& green();
  static const GlimControlStyle& red();
  static const GlimControlStyle& orange();

  // Text on a control filled with an accent: a prominent button or a selected segment.
  static Color onAccentText() { return {Color::themeInk().light, QColor(Qt::white)}; }
};

}  // namespace glimra
