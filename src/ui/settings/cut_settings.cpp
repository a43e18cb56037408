/*
 * Puts the cutting preferences back to the same constants and false flags that
 * CutSettingsTab::refresh() falls back on for missing keys, so a reset tab shows what it shows
 * with nothing stored.
 */
#include "ui/settings/cut_settings.h"

#include "platform/user_defaults.h"

namespace glimra {

void resetCutDefaults(UserDefaults& defaults) {
  defaults.setNumber(kDefaultKissCutPressureKey, kDefaultKissCutPressure);
  defaults.setNumber(kDefaultCutMarginKey, kDefaultCutMargin);
  defaults.setBool(kDefaultPerfCutKey, false);
  defaults.setBool(kDefaultPeelTabEnabledKey, false);
  defaults.setBool(kDefaultSingleOutlineKey, false);
  defaults.setNumber(kDefaultPerfCutPressureKey, kDefaultPerfCutPressure);
  defaults.setNumber(kDefaultPerfCutDashLengthKey, kDefaultPerfCutDashLength);
  defaults.setNumber(kDefaultPerfCutDashSpacingKey, kDefaultPerfCutDashSpacing);
}

}  // namespace glimra
