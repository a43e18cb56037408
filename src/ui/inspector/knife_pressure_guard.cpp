#include "ui/inspector/knife_pressure_guard.h"

#include <utility>

#include "state/app_state.h"
#include "state/document_activity_watch.h"

namespace glimra {

double KnifePressureGuard::pressure(Slider slider) const {
  const SheetSettings& settings = state_.sheetSettings();
  return slider == Slider::kiss ? settings.knifePressure : settings.perfCut.knifePressure;
}

void KnifePressureGuard::editingChanged(Slider slider, bool begins) {
  if (reverting_) return;
  Drag& drag = slider == Slider::kiss ? kiss_ : perf_;
  if (begins) {
    drag.start = pressure(slider);
    drag.wasModified = state_.documentModified();
    drag.lastSavedAtStart = state_.lastSaved();
    return;
  }
  const Drag ended = std::exchange(drag, Drag{});
  // Any other value than the one the drag began with asks, lower as well as higher.
  if (!ended.start || pressure(slider) == *ended.start) return;
  AppState& state = state_;
  const DocumentActivityWatch watch(state);
  const std::weak_ptr<const bool> alive = alive_;
  if (state.knifePressureGateKeepsChange()) return;
  // The warning runs its own event loop, in which the panel holding this guard may have
  // gone (another document opened, the selection changed): the refusal still stands, but
  // only a guard that is still here may note that it is reverting.
  if (alive.expired()) {
    revert(state, slider, ended, watch.sawActivity());
    return;
  }
  reverting_ = true;
  revert(state, slider, ended, watch.sawActivity());
  reverting_ = false;
}

void KnifePressureGuard::revert(AppState& state, Slider slider, const Drag& drag,
                                bool documentTouched) {
  SheetSettings settings = state.sheetSettings();
  (slider == Slider::kiss ? settings.knifePressure : settings.perfCut.knifePressure) = *drag.start;
  state.setSheetSettings(std::move(settings));
  // A clean document is clean again only when nothing was saved since the drag began and
  // nothing touched it while the warning was open; otherwise the refused pressure may be on
  // disk, and the document stays modified so the next save overwrites it.
  const bool saved = state.lastSaved() != drag.lastSavedAtStart;
  if (saved || documentTouched) {
    state.markDirty();
  } else {
    state.setDocumentModified(drag.wasModified);
  }
}

}  // namespace glimra
