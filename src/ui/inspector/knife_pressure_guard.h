#pragma once

#include <QDateTime>
#include <optional>

namespace glimra {

class AppState;

// Takes a knife-pressure drag back when the user answers the high-pressure warning with
// "Nevermind". The pressure sliders report the start and the end of each drag; a value typed
// into their field, or a reset, never comes here.
class KnifePressureGuard {
 public:
  enum class Slider { kiss, perf };

  explicit KnifePressureGuard(AppState& state) : state_(state) {}

  // `begins`: true when a drag starts, false when it ends.
  void editingChanged(Slider slider, bool begins);

 private:
  struct Drag {
    std::optional<double> start;
    bool wasModified = false;
    std::optional<QDateTime> lastSavedAtStart;
  };

  double pressure(Slider slider) const;
  void revert(Slider slider, Drag& drag, bool documentTouched);

  AppState& state_;
  Drag kiss_;
  Drag perf_;
  bool reverting_ = false;
};

}  // namespace glimra
