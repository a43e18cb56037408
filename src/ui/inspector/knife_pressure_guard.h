#pragma once

#include <QDateTime>
#include <memory>
#include <optional>

namespace glimra {

class AppState;

// Takes a knife-pressure edit back when the user answers the high-pressure warning with
// "Nevermind". The pressure sliders report the start and the end of each edit: a drag, a run of
// keys, or a value typed into their field. A reset never comes here.
class KnifePressureGuard {
 public:
  enum class Slider { kiss, perf };

  explicit KnifePressureGuard(AppState& state) : state_(state) {}

  // `begins`: true when an edit starts, false when it ends.
  void editingChanged(Slider slider, bool begins);

 private:
  struct Drag {
    std::optional<double> start;
    bool wasModified = false;
    std::optional<QDateTime> lastSavedAtStart;
  };

  double pressure(Slider slider) const;
  // Puts the pressure back to where the drag began; touches nothing of the guard, which may
  // be gone by then.
  static void revert(AppState& state, Slider slider, const Drag& drag, bool documentTouched);

  AppState& state_;
  Drag kiss_;
  Drag perf_;
  bool reverting_ = false;
  // Expires with the guard, for code that runs on after a modal warning.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace glimra
