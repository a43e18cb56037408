#pragma once

#include <QPointF>
#include <QString>
#include <QStringView>
#include <optional>

namespace glimra {

// A closed range of real numbers, as sliders take it.
struct ValueRange {
  double lower;
  double upper;

  bool operator==(const ValueRange&) const = default;
  // At or below the lower bound gives the lower bound, above the upper the upper bound.
  double clamp(double value) const;
};

// The geometry of the kit's own slider, from its width; 24 pt high.
struct GlimSliderGeometry {
  static constexpr qreal height = 24;
  static constexpr qreal trackHeight = 9;
  static constexpr qreal thumbHeight = 20;

  // 34 pt while dragged, 28 pt under the pointer, else 20 pt.
  static qreal thumbWidth(bool dragging, bool hovered);
  // The width the thumb's centre travels: width − 20, at least 1.
  static qreal usableWidth(qreal width);
  // Where the value sits in the range, 0 to 1; 0 for an empty or reversed range.
  static double fraction(double value, ValueRange range);
  static QPointF thumbCentre(double value, ValueRange range, qreal width);
  // The value under the pointer at `x`, not rounded or stepped.
  static double valueAt(qreal x, qreal width, ValueRange range);
};

// A typed number: the POSIX decimal syntax (sign, digits, full stop, exponent) and the
// whole text must be the number. Infinities count (written "inf" or "infinity", or too
// large to hold); not-a-number and anything else is unreadable.
std::optional<double> readTypedNumber(QStringView text);

// The value in a printf-style format with one real-number conversion ("%.1f"), always with
// a full stop. A format that is not exactly that falls back to "%g", so caller text can
// never read past its one argument.
QString formatSliderValue(const QString& format, double value);

// The smallest change the format shows, the move of one arrow key: 0.1 for "%.1f", 1 for
// "%.0f"; a format without a fixed precision gives a hundredth of the range.
double formattedStep(const QString& format, ValueRange range);

// How far one arrow key moves a slider: by an amount, to the next multiple of it, or by a
// factor, up by multiplying and down by dividing, as a zoom steps.
struct SliderKeyStep {
  double size = 0;
  bool scales = false;

  static SliderKeyStep by(double amount) { return {amount, false}; }
  static SliderKeyStep times(double factor) { return {factor, true}; }

  bool operator==(const SliderKeyStep&) const = default;

  // `value` moved `steps` arrow keys up (down when negative), within `range`.
  double moved(double value, int steps, ValueRange range) const;
};

// Where a key moves a slider's value, as the platform's slider keys do: an arrow one `step`,
// Page Up and Page Down ten, Home and End the range's ends; always within the range. Nothing
// for any other key.
std::optional<double> keyedSliderValue(int key, double value, ValueRange range, SliderKeyStep step);

}  // namespace glimra
