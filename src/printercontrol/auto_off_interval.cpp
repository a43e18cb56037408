/*
 * Maps the idle choices to their display texts and finds the choice for a number of seconds.
 */
#include "printercontrol/auto_off_interval.h"

namespace glimra {

std::string_view label(AutoOffInterval interval) {
  switch (interval) {
    case AutoOffInterval::never:
      return "Never";
    case AutoOffInterval::minutes60:
      return "60 minutes";
    case AutoOffInterval::minutes30:
      return "30 minutes";
    case AutoOffInterval::minutes20:
      return "20 minutes";
    case AutoOffInterval::minutes10:
      return "10 minutes";
    case AutoOffInterval::minutes5:
      return "5 minutes";
  }
  // Reached only by a value cast from outside the enumerators.
  return {};
}

std::optional<AutoOffInterval> autoOffIntervalFromSeconds(long long value) {
  for (const AutoOffInterval interval : kAllAutoOffIntervals) {
    // Exact match, without rounding: 600 gives minutes10, 601 gives nothing.
    if (seconds(interval) == value) return interval;
  }
  return std::nullopt;
}

}  // namespace glimra
