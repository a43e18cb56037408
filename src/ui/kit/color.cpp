/*
 * Builds the interface's colours as light and dark pairs, converts colours to and from hex text,
 * and holds the ramp's stops. Theme functions make a fresh pair at each call, while stored ones
 * build theirs on the first call and hand out a reference to it from then on. Either kind becomes
 * a drawable QColor through resolved, which goes by the appearance passed in, so nothing here
 * remembers the current look. Hex text runs through fromHex and parseHexInteger to a fixed colour,
 * and hexString goes the other way.
 */
#include "ui/kit/color.h"

#include <algorithm>
#include <cmath>

namespace glimra {
namespace {

QColor rgb(int red, int green, int blue, double opacity = 1.0) {
  QColor color(red, green, blue);
  color.setAlphaF(static_cast<float>(opacity));
  return color;
}

QColor white(double opacity = 1.0) {
  return rgb(255, 255, 255, opacity);
}

Color adaptive(const QColor& light, const QColor& dark) {
  return {light, dark};
}

// Hex digits with an optional sign in front, read as the platform's integer parser does:
// "+" is allowed, "-" only in front of a zero value.
std::optional<unsigned> parseHexInteger(QStringView text) {
  bool negative = false;
  if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
    negative = text.front() == u'-';
    text = text.mid(1);
  }
  // A sign with nothing after it ends here too, rather than reading as zero.
  if (text.isEmpty()) return std::nullopt;
  unsigned value = 0;
  for (const QChar c : text) {
    // QChar::isDigit also accepts digits of other scripts, whose code minus '0' would be far above
    // 9, hence the ASCII limit.
    const int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - u'0'
                      : c >= u'a' && c <= u'f'         ? c.unicode() - u'a' + 10
                      : c >= u'A' && c <= u'F'         ? c.unicode() - u'A' + 10
                                                       : -1;
    if (digit < 0) return std::nullopt;
    // Cannot overflow for fromHex, which passes six characters at most; more than eight
    // significant digits would wrap a 32-bit value.
    value = value * 16 + static_cast<unsigned>(digit);
  }
  if (negative && value != 0) return std::nullopt;
  return value;
}

int hexComponent(float component) {
  // A component of 0.5 scales to 127.5 and rounds to 128, written as 80.
  const double scaled = std::round(static_cast<double>(component) * 255.0);
  return static_cast<int>(std::clamp(scaled, 0.0, 255.0));
}

}  // namespace

Color Color::fixedRgb(int red, int green, int blue, double opacity) {
  return fixed(rgb(red, green, blue, opacity));
}

QColor Color::resolved(Appearance appearance) const {
  // The dark member goes first here. Both parameters are QColor, so swapping them would compile
  // and invert every look.
  return adaptiveColor(appearance, dark, light);
}

Color Color::withOpacity(double opacity) const {
  Color result = *this;
  // Multiplying keeps the ratio between the two looks: the glass stroke at 0.5 goes from 0.42 and
  // 0.18 to 0.21 and 0.09.
  result.light.setAlphaF(static_cast<float>(light.alphaF() * opacity));
  result.dark.setAlphaF(static_cast<float>(dark.alphaF() * opacity));
  return result;
}

Color Color::themeInk() {
  return adaptive(rgb(14, 10, 20), white());
}
Color Color::themeTextSecondary() {
  return adaptive(rgb(58, 47, 70), rgb(216, 213, 222));
}
Color Color::themeTextMuted() {
  return adaptive(rgb(107, 94, 119), rgb(167, 161, 176));
}
Color Color::themeCanvas() {
  return adaptive(rgb(236, 236, 236), rgb(30, 30, 32));
}
Color Color::themeSurface() {
  return adaptive(white(), white(0.08));
}
Color Color::themeSurfaceRaised() {
  return adaptive(white(0.9), white(0.11));
}
Color Color::themeGlassStroke() {
  return adaptive(white(0.42), white(0.18));
}
Color Color::themeInkWash(double lightOpacity) {
  return adaptive(rgb(14, 10, 20, lightOpacity), white(0.1));
}
Color Color::themeInkWashSubtle() {
  return themeInkWash(0.08);
}
Color Color::themeInkWashStrong() {
  return themeInkWash(0.12);
}
Color Color::primary(double opacity) {
  return adaptive(rgb(0, 0, 0, opacity), white(opacity));
}

// A function-local static is initialised once, on first call, even with several threads, and does
// not depend on the order in which source files set up their globals. Commas in a value must stay
// inside parentheses, as in adaptive(...), or the preprocessor takes them for further macro
// arguments.
#define GLIMRA_STORED_COLOR(name, value) \
  const Color& Color::name() {           \
    static const Color stored = value;   \
    return stored;                       \
  }

GLIMRA_STORED_COLOR(cmyCyan, adaptive(rgb(0, 128, 255), rgb(0, 229, 255)))
GLIMRA_STORED_COLOR(cmyMagenta, fixedRgb(246, 0, 195))
GLIMRA_STORED_COLOR(cmyYellow, adaptive(rgb(230, 210, 0), rgb(247, 255, 0)))
GLIMRA_STORED_COLOR(cmyViolet, fixedRgb(98, 0, 234))
GLIMRA_STORED_COLOR(cmyIndigo, fixedRgb(45, 0, 247))
GLIMRA_STORED_COLOR(signalGreen, fixedRgb(0, 218, 56))
GLIMRA_STORED_COLOR(signalOrange, fixedRgb(255, 107, 0))
GLIMRA_STORED_COLOR(signalRed, fixedRgb(255, 0, 64))
GLIMRA_STORED_COLOR(signalLime, fixedRgb(204, 255, 0))
GLIMRA_STORED_COLOR(paperWhite, fixed(white()))
GLIMRA_STORED_COLOR(inkFixed, fixedRgb(14, 10, 20))
GLIMRA_STORED_COLOR(placeholderMist, fixedRgb(232, 236, 240))
GLIMRA_STORED_COLOR(consoleMist, fixedRgb(232, 236, 240))
GLIMRA_STORED_COLOR(consoleCyan, fixed(QColor::fromRgbF(0.0f, 0.85f, 0.9f)))
GLIMRA_STORED_COLOR(consoleYellow, fixed(QColor::fromRgbF(1.0f, 0.88f, 0.0f)))
GLIMRA_STORED_COLOR(graphite950, fixedRgb(8, 8, 12))
GLIMRA_STORED_COLOR(graphite925, fixedRgb(10, 10, 13))
GLIMRA_STORED_COLOR(graphite900, fixedRgb(14, 14, 20))
GLIMRA_STORED_COLOR(graphite850, fixedRgb(20, 20, 27))
GLIMRA_STORED_COLOR(graphite800, fixedRgb(26, 26, 34))
GLIMRA_STORED_COLOR(graphite600, fixedRgb(58, 58, 72))
GLIMRA_STORED_COLOR(graphite400, fixedRgb(107, 107, 122))
GLIMRA_STORED_COLOR(graphite350, fixedRgb(122, 122, 138))
GLIMRA_STORED_COLOR(graphite200, fixedRgb(200, 200, 210))
GLIMRA_STORED_COLOR(graphite50, fixedRgb(240, 240, 245))
// Aliases take their source on first use, which creates the source first if need be.
GLIMRA_STORED_COLOR(kissCutStroke, cmyMagenta())
GLIMRA_STORED_COLOR(perfCutStroke, signalGreen())
GLIMRA_STORED_COLOR(libraryAccent, cmyViolet())

#undef GLIMRA_STORED_COLOR

std::optional<Color> Color::fromHex(QStringView text) {
  // Only one "#" is dropped; a second stays in the text and fails as a non-digit.
  if (text.startsWith(u'#')) text = text.mid(1);
  // The length is checked before the sign is read, so a sign takes one of the six places: "+12345"
  // reads as 0x012345, giving 1, 35 and 69.
  if (text.size() != 6) return std::nullopt;
  const auto value = parseHexInteger(text);
  if (!value) return std::nullopt;
  // "F600C3" splits into 0xF6, 0x00 and 0xC3, that is 246, 0 and 195.
  return fixedRgb((*value >> 16) & 0xFF, (*value >> 8) & 0xFF, *value & 0xFF);
}

QString hexString(const QColor& color) {
  if (!color.isValid()) return QStringLiteral("#FFFFFF");
  // Extended colours keep components outside 0 to 1; those are clamped, not wrapped.
  const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
  return QString::asprintf("#%02X%02X%02X", hexComponent(rgb.redF()), hexComponent(rgb.greenF()),
                           hexComponent(rgb.blueF()));
}

// Thirteen stops make twelve segments, each a twelfth of a turn. A change to the first stop must
// be made to the last as well, or the ramp jumps where it wraps. The values are linear light, so
// they need gamma encoding before they are drawn.
const std::array<RampStop, 13>& cmyPalette() {
  static const std::array<RampStop, 13> stops{{
      {0.000, 0.667, 0.922},
      {0.776, 0.306, 0.573},
      {0.522, 0.486, 0.698},
      {0.702, 0.369, 0.600},
      {0.863, 0.216, 0.545},
      {0.890, 0.463, 0.518},
      {0.922, 0.616, 0.475},
      {0.969, 0.761, 0.388},
      {1.000, 0.941, 0.220},
      {0.702, 0.808, 0.408},
      {0.463, 0.737, 0.545},
      {0.067, 0.694, 0.722},
      {0.000, 0.667, 0.922},
  }};
  return stops;
}

}  // namespace glimra
