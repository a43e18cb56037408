/*
 * Builds the kit's shared colour presets. Each accessor creates its style on the first call and
 * returns a reference to that same object from then on, so callers may keep the reference.
 */
#include "ui/kit/glim_control_style.h"

namespace glimra {
namespace {

// The values are matched to the struct's fields by position, so reordering the fields means
// reordering this list. Without prominentForeground the field stays empty and prominent buttons
// fall back to onAccentText().
GlimControlStyle preset(const Color& tint, const Color& foreground,
                        std::optional<Color> prominentForeground = std::nullopt) {
  return {tint,
          Color::primary(0.12),
          Color::themeSurface(),
          Color::primary(0.10),
          foreground,
          Color::themeTextMuted(),
          Color::themeInk(),
          8,
          std::move(prominentForeground)};
}

}  // namespace

const GlimControlStyle& GlimControlStyle::magenta() {
  static const GlimControlStyle style = preset(Color::cmyMagenta(), Color::themeTextSecondary());
  return style;
}

const GlimControlStyle& GlimControlStyle::green() {
  static const GlimControlStyle style =
      preset(Color::signalGreen(), Color::themeTextSecondary(), Color::themeInk());
  return style;
}

const GlimControlStyle& GlimControlStyle::red() {
  // A red control's plain text is the red tint itself.
  static const GlimControlStyle style = preset(Color::signalRed(), Color::signalRed());
  return style;
}

const GlimControlStyle& GlimControlStyle::orange() {
  static const GlimControlStyle style = preset(Color::signalOrange(), Color::themeTextSecondary());
  return style;
}

}  // namespace glimra
