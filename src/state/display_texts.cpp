/*
 * Turns counts, phases and measured numbers into short captions, holding no state. The three item
 * texts share one noun helper for the word and its plural, while the two numeric functions bound
 * their input before converting it to an integer.
 */
#include "state/display_texts.h"

#include <algorithm>
#include <cmath>

namespace glimra {

namespace {

QString noun(bool supportsCut, bool plural) {
  QString text = supportsCut ? QStringLiteral("Sticker") : QStringLiteral("Image");
  if (plural) text += QLatin1Char('s');
  return text;
}

}  // namespace

// A count of 0 takes the plural too: "Delete 0 Stickers".
QString deleteItemsLabel(std::int64_t count, bool supportsCut) {
  return QStringLiteral("Delete ") + QString::number(count) + QLatin1Char(' ') +
         noun(supportsCut, count != 1);
}

QString duplicateItemsLabel(std::int64_t count, bool supportsCut) {
  return QStringLiteral("Duplicate ") + noun(supportsCut, count != 1);
}

QString itemCountText(std::int64_t count, bool supportsCut) {
  return QString::number(count) + QLatin1Char(' ') + noun(supportsCut, count != 1).toLower();
}

QString jobPhaseLabel(JobPhase phase) {
  switch (phase) {
    case JobPhase::prepare:
      return QStringLiteral("Preparing");
    case JobPhase::upload:
      return QStringLiteral("Uploading");
    case JobPhase::print:
      return QStringLiteral("Printing");
    case JobPhase::action:
      return QStringLiteral("Action Required");
    case JobPhase::cut:
      return QStringLiteral("Cutting");
    case JobPhase::error:
      return QStringLiteral("Error");
    // Leaves the switch for the return below it, which also covers a value outside the
    // enumeration.
    case JobPhase::done:
      break;
  }
  return QStringLiteral("Done");
}

// NaN is tested first because clamp would pass it through, and casting it to int is undefined. For
// 0.29 the product is about 28.999999999999996; adding 1e-9 lifts it just past 29 before floor.
// The upper clamp of 1000 gives 100000, which fits an int.
int wholePercent(double progress) {
  if (std::isnan(progress)) return 0;
  const double percent = std::floor(std::clamp(progress, 0.0, 1000.0) * 100 + 1e-9);
  return static_cast<int>(percent);
}

QString knifePressureLabel(double pressure) {
  // The editors store 1...100; anything else is shown within the range of whole numbers
  // rather than converted with undefined behaviour.
  constexpr double limit = 1e15;
  // The limit of 1e15 is well inside a 64-bit integer. 42.9 becomes 42 and -3.7 becomes -3.
  const double whole = std::isnan(pressure) ? 0 : std::trunc(std::clamp(pressure, -limit, limit));
  return QStringLiteral("KP ") + QString::number(static_cast<std::int64_t>(whole)) +
         QStringLiteral(" - range 1-100");
}

QString cutLayerSummaryText(const QString& label, std::int64_t pointCount,
                            std::int64_t shapeCount) {
  QString text =
      label + QStringLiteral(" - ") + QString::number(pointCount) + QStringLiteral(" pts");
  if (shapeCount >= 2) text += QStringLiteral(" - ") + QString::number(shapeCount) + " shapes";
  return text;
}

}  // namespace glimra
