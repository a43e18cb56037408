/*
 * Turns slider values into positions, pointer positions and keys back into values, and typed text
 * into numbers and back. The functions keep no state between calls: position, range and step come
 * in as arguments. Drawing and dragging share one geometry, so thumbCentre and valueAt undo each
 * other within the range. Keys go from keyedSliderValue through SliderKeyStep::moved, which clamps
 * its result.
 */
#include "ui/kit/slider_math.h"

#include <QtCore/qnamespace.h>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/number_text.h"

namespace glimra {

// Plain comparisons, unlike std::clamp, stay defined when the bounds are reversed. A NaN fails
// both and comes back unchanged.
double ValueRange::clamp(double value) const {
  if (value <= lower) return lower;
  if (value > upper) return upper;
  return value;
}

qreal GlimSliderGeometry::thumbWidth(bool dragging, bool hovered) {
  return dragging ? 34 : hovered ? 28 : 20;
}

qreal GlimSliderGeometry::usableWidth(qreal width) {
  // The 20 is the resting thumb's width, half of it kept free at each end; a thumb that widens
  // under the pointer leaves the travel as it is.
  return std::max<qreal>(width - 20, 1);
}

double GlimSliderGeometry::fraction(double value, ValueRange range) {
  // Written as a negation so that a NaN bound gives 0 too; an empty range would otherwise divide
  // by zero.
  if (!(range.lower < range.upper)) return 0;
  return (range.clamp(value) - range.lower) / (range.upper - range.lower);
}

QPointF GlimSliderGeometry::thumbCentre(double value, ValueRange range, qreal width) {
  return {10 + fraction(value, range) * usableWidth(width), height / 2};
}

double GlimSliderGeometry::valueAt(qreal x, qreal width, ValueRange range) {
  // Inverse of thumbCentre: at width 220 the travel is 200, so x = 60 gives 0.25, and a range of 0
  // to 8 gives 2. Beyond the ends the value stays at the nearer bound.
  const double f = std::clamp((x - 10) / usableWidth(width), 0.0, 1.0);
  return range.lower + (range.upper - range.lower) * f;
}

std::optional<double> readTypedNumber(QStringView text) {
  static const QRegularExpression infinity(QStringLiteral(R"(^[+-]?(inf|infinity)$)"),
                                           QRegularExpression::CaseInsensitiveOption);
  // Read once for both uses: a spelled-out infinity and a number too large to hold, so "-1e999"
  // gives minus infinity.
  const bool negative = text.startsWith(u'-');
  constexpr double inf = std::numeric_limits<double>::infinity();
  if (infinity.match(text).hasMatch()) return negative ? -inf : inf;
  const std::string token = text.toString().toStdString();
  if (!isDecimalToken(token)) return std::nullopt;
  // Syntax is checked; the only way left to fail is a magnitude too large to hold.
  if (const auto value = parseNumber(token)) return value;
  return negative ? -inf : inf;
}

QString formatSliderValue(const QString& format, double value) {
  // A doubled percent sign is literal text, so "%.1f %%" passes. A `*` width does not match,
  // because it would take a second argument.
  static const QRegularExpression oneConversion(
      QStringLiteral(R"(^(?:[^%]|%%)*%[-+ #0]*\d*(?:\.\d+)?[fFeEgG](?:[^%]|%%)*$)"));
  const QString& safe = oneConversion.match(format).hasMatch() ? format : QStringLiteral("%g");
  // QString::asprintf formats numbers in the C locale, whatever the process locale is.
  return QString::asprintf(safe.toUtf8().constData(), value);
}

double formattedStep(const QString& format, ValueRange range) {
  static const QRegularExpression fixed(QStringLiteral(R"(%[-+ #0]*\d*\.(\d+)[fF])"));
  const auto match = fixed.match(format);
  if (!match.hasMatch()) return (range.upper - range.lower) / 100;
  // "%.2f" gives 0.01; decimals past the twelfth no longer shrink the step.
  return std::pow(10.0, -std::min(match.captured(1).toInt(), 12));
}

double SliderKeyStep::moved(double value, int steps, ValueRange range) const {
  if (!scales) {
    // A step lands on a multiple of the step, so the shown value moves by one from a value
    // between multiples too.
    if (!(size > 0)) return range.clamp(value);
    // With a step of 0.1, one step up from 0.37 gives 0.47, rounded to 0.5. Multiples count from
    // zero, not from the lower bound, and clamping can end on a bound that is no multiple.
    return range.clamp(std::round((value + steps * size) / size) * size);
  }
  // A factor of 1 would not move the value, and a smaller one would reverse the keys.
  if (!(size > 1)) return range.clamp(value);
  // One factor at a time: ten steps land where ten single steps do.
  for (int i = 0; i < std::abs(steps); ++i) value = steps > 0 ? value * size : value / size;
  return range.clamp(value);
}

std::optional<double> keyedSliderValue(int key, double value, ValueRange range,
                                       SliderKeyStep step) {
  const auto stepped = [&](int steps) { return step.moved(value, steps, range); };
  switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Up:
      return stepped(1);
    case Qt::Key_Left:
    case Qt::Key_Down:
      return stepped(-1);
    case Qt::Key_PageUp:
      return stepped(10);
    case Qt::Key_PageDown:
      return stepped(-10);
    case Qt::Key_Home:
      return range.lower;
    case Qt::Key_End:
      return range.upper;
    default:
      // Tells the caller that the key is not a slider key, as opposed to a move that leaves the
      // value unchanged.
      return std::nullopt;
  }
}

}  // namespace glimra
