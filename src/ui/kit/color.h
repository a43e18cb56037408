#pragma once

#include <QColor>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

#include "ui/kit/appearance.h"

namespace glimra {

// A named colour of the interface: one member for the light and one for the dark look,
// chosen each time it is drawn. Fixed colours carry the same member twice.
struct Color {
  QColor light;
  QColor dark;

  // A colour that looks the same in both appearances.
  static Color fixed(const QColor& color) { return {color, color}; }
  static Color fixedRgb(int red, int green, int blue, double opacity = 1.0);

  QColor resolved(Appearance appearance) const;
  // The same colour at `opacity` times its own opacity, in both appearances.
  Color withOpacity(double opacity) const;

  bool operator==(const Color&) const = default;

  // Adaptive theme colours: a new value at each call.
  static Color themeInk();
  static Color themeTextSecondary();
  static Color themeTextMuted();
  static Color themeCanvas();
  static Color themeSurface();
  static Color themeSurfaceRaised();
  static Color themeGlassStroke();
  // The ink wash: ink at `lightOpacity` in the light look, white at 0.1 in the dark one.
  static Color themeInkWash(double lightOpacity);
  static Color themeInkWashSubtle();
  static Color themeInkWashStrong();
  // The platform's primary content colour (black in light, white in dark) at an opacity.
  static Color primary(double opacity);

  // Stored colours: built once, shared for the life of the process.
  static const Color& cmyCyan();
  static const Color& cmyMagenta();
  static const Color& cmyYellow();
  static const Color& cmyViolet();
  static const Color& cmyIndigo();
  static const Color& signalGreen();
  static const Color& signalOrange();
  static const Color& signalRed();
  static const Color& signalLime();
  static const Color& paperWhite();
  static const Color& inkFixed();
  static const Color& placeholderMist();
  static const Color& consoleMist();
  static const Color& consoleCyan();
  static const Color& consoleYellow();
  static const Color& graphite950();
  static const Color& graphite925();
  static const Color& graphite900();
  static const Color& graphite850();
  static const Color& graphite800();
  static const Color& graphite600();
  static const Color& graphite400();
  static const Color& graphite350();
  static const Color& graphite200();
  static const Color& graphite50();

  // Colours named by their role.
  static const Color& kissCutStroke();
  static const Color& perfCutStroke();
  static const Color& libraryAccent();

  // Six hexadecimal digits, optionally led by one "#"; nothing else is accepted (no
  // trimming). Gives an opaque fixed colour, or nothing.
  static std::optional<Color> fromHex(QStringView text);
};

// "#RRGGBB" of a colour, components rounded half away from zero and clamped; opacity is
// not written. An invalid colour gives "#FFFFFF".
QString hexString(const QColor& color);

// Picks the member for the look being drawn; the one provider behind every adaptive colour.
inline const QColor& adaptiveColor(Appearance appearance, const QColor& dark, const QColor& light) {
  return appearance == Appearance::dark ? dark : light;
}

// One stop of the cyan-magenta-yellow ramp: linear-light sRGB components on 0 to 1.
struct RampStop {
  double red;
  double green;
  double blue;
  bool operator==(const RampStop&) const = default;
};

// The closed ramp of 13 stops; the last repeats the first.
const std::array<RampStop, 13>& cmyPalette();

}  // namespace glimra
