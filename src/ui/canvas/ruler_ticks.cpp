/*
 * Lists an inch ruler's ticks and words their labels. Each inch is placed by multiplying its index
 * by the zoomed inch length, so rounding errors do not add up along the ruler, and its half and
 * quarters are measured from there.
 */
#include "ui/canvas/ruler_ticks.h"

#include <algorithm>
#include <cmath>

#include "model/sheet_units.h"

namespace glimra {
namespace {

// Rulers of absurd sheets stop here rather than draw millions of ticks.
constexpr double kMaximumInches = 10000;

}  // namespace

std::vector<RulerTick> rulerTicks(double lengthInches, double zoom, double extent, bool vertical) {
  std::vector<RulerTick> ticks;
  if (!std::isfinite(lengthInches) || !std::isfinite(zoom) || !std::isfinite(extent)) return ticks;
  // A side of 8.5 inches counts inches 0 to 8, and a negative one only 0. Clamping comes before
  // the cast because a double outside int's range must not be converted.
  const int wholeInches =
      static_cast<int>(std::clamp(std::trunc(lengthInches), 0.0, kMaximumInches));
  const double t = kSheetPointsPerInch * zoom;
  const auto inside = [&](double at) { return at > 0 && at < extent; };
  for (int i = 0; i <= wholeInches; ++i) {
    const double u = i * t;
    const double last = vertical ? extent + 0.5 : extent;
    if (u < 0 || u > last) continue;
    // On an extent of 1056, an inch computed at 1056.3 lands on 1056 on the vertical ruler; the
    // horizontal one has already skipped it.
    const double at = vertical ? std::min(extent, u) : u;
    ticks.push_back({RulerTick::Kind::inch, at, i});
    if (inside(at + 0.5 * t)) ticks.push_back({RulerTick::Kind::half, at + 0.5 * t, i});
    for (const double quarter : {0.25, 0.75}) {
      if (inside(at + quarter * t))
        ticks.push_back({RulerTick::Kind::quarter, at + quarter * t, i});
    }
  }
  return ticks;
}

QString rulerLabel(int inch) {
  if (inch == 0) return QStringLiteral("0");
  return QString::number(inch) + QLatin1Char('"');
}

}  // namespace glimra
