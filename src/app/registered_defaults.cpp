/*
 * Fills in the fallback values for unset keys and resets the settings window's starting tab.
 */
#include "app/registered_defaults.h"

#include "model/custom_media_type.h"
#include "platform/user_defaults.h"

namespace glimra {

void registerAppDefaults(UserDefaults& defaults) {
  json::Value registered = json::Value::object();
  registered["customMediaTypes"] = CustomMediaType::encodeList(CustomMediaType::builtInPresets());
  registered["defaultCutMarginMM"] = 1.5;
  registered["defaultCropRasterToCutLine"] = true;
  registered["autoRemoveFinishedPrintJobs"] = false;
  registered["printOverlayLogVisible"] = false;
  defaults.registerDefaults(registered);
  // Stored rather than registered, so it replaces a tab the key already holds.
  defaults.setText("settingsInitialTab", "general");
}

}  // namespace glimra
