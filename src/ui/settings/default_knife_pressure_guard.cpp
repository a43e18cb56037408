/*
 * Brackets a slider drag by reading the stored pressure at its start and end, and undoes the
 * change if the application's gate refuses it.
 */
#include "ui/settings/default_knife_pressure_guard.h"

#include "platform/user_defaults.h"
#include "state/app_state.h"

namespace glimra {

DefaultKnifePressureGuard::DefaultKnifePressureGuard(AppState& state, std::string key,
                                                     double fallback)
    : state_(state), key_(std::move(key)), fallback_(fallback) {}

double DefaultKnifePressureGuard::pressure() const {
  return state_.defaults().number(key_).value_or(fallback_);
}

void DefaultKnifePressureGuard::editingChanged(bool editing) {
  // Ignores any drag report that the write in revert() sets off.
  if (reverting_) return;
  if (editing) {
    dragStart_ = pressure();
    return;
  }
  const std::optional<double> start = dragStart_;
  // Cleared before the gate is asked, so a second end report finds no start and does nothing.
  dragStart_.reset();
  if (!start || *start == pressure()) return;
  if (!state_.knifePressureGateKeepsChange()) revert(*start);
}

void DefaultKnifePressureGuard::revert(double start) {
  reverting_ = true;
  state_.defaults().setNumber(key_, start);
  reverting_ = false;
}

}  // namespace glimra
