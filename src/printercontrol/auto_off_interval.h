#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace glimra {

// How long the printer stays on while idle, in seconds; 0 keeps it on.
enum class AutoOffInterval {
  never = 0,
  minutes60 = 3600,
  minutes30 = 1800,
  minutes20 = 1200,
  minutes10 = 600,
  minutes5 = 300,
};

// Every choice, in the order the settings offer them.
inline constexpr std::array<AutoOffInterval, 6> kAllAutoOffIntervals{
    AutoOffInterval::never,     AutoOffInterval::minutes60, AutoOffInterval::minutes30,
    AutoOffInterval::minutes20, AutoOffInterval::minutes10, AutoOffInterval::minutes5,
};

constexpr int seconds(AutoOffInterval interval) {
  return static_cast<int>(interval);
}
std::string_view label(AutoOffInterval interval);
// The choice of exactly this many seconds; any other number has none.
std::optional<AutoOffInterval> autoOffIntervalFromSeconds(long long seconds);

}  // namespace glimra
