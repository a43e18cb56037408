#pragma once

#include <optional>
#include <string>

namespace glimra {

class AppState;

// Watches one knife-pressure slider's drags: a drag that ends on another pressure than it
// began must pass the application's high-pressure warning, and a refusal puts the pressure
// at the start of the drag back into the user default.
class DefaultKnifePressureGuard {
 public:
  DefaultKnifePressureGuard(AppState& state, std::string key, double fallback);

  // The slider's editing callback: true when a drag begins, false when it ends.
  void editingChanged(bool editing);
  bool isReverting() const { return reverting_; }

 private:
  double pressure() const;
  void revert(double start);

  AppState& state_;
  std::string key_;
  double fallback_;
  std::optional<double> dragStart_;
  bool reverting_ = false;
};

}  // namespace glimra
