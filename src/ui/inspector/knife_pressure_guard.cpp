#include "ui/inspector/knife_pressure_guard.h"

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
  // Any other value than the one the drag began with asks, lower as well as higher.
  if (drag.start && pressure(slider) != *drag.start) {
    const DocumentActivityWatch watch(state_);
    if (!state_.knifePressureGateKeepsChange()) {
      revert(slider, drag, watch.sawActivity());
      return;
    }
  }
  drag.start.reset();
}

void KnifePressureGuard::revert(Slider slider, Drag& drag, bool documentTouched) {
  const double start = *drag.start;
  drag.start.reset();
  reverting_ = true;
  SheetSettings settings = state_.sheetSettings();
  (slider == Slider::kiss ? settings.knifePressure : settings.perfCut.knifePressure) = start;
  state_.setSheetSettings(std::move(settings));
  // A clean document is clean again only when nothing was saved since the drag began and
  // nothing touched it while the warning was open; otherwise the refused pressure may be on
  // disk, and the document stays modified so the next save overwrites it.
  const bool saved = state_.lastSaved() != drag.lastSavedAtStart;
  if (saved || documentTouched) {
    state_.markDirty();
  } else {
    state_.setDocumentModified(drag.wasModified);
  }
  reverting_ = false;
}

}  // namespace glimra
