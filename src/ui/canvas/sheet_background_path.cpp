/*
 * Picks the path of a sheet's background image from its settings and the user's stored default.
 */
#include "ui/canvas/sheet_background_path.h"

#include "platform/user_defaults.h"

namespace glimra {

std::optional<std::string> sheetBackgroundImagePath(const SheetSettings& settings,
                                                    std::string_view defaultBackgroundPath) {
  // An override that is set but empty counts as absent, so the default still gets its turn.
  if (settings.backgroundOverridePath && !settings.backgroundOverridePath->empty()) {
    return settings.backgroundOverridePath;
  }
  if (settings.backgroundUsesGlobalDefault && !defaultBackgroundPath.empty()) {
    return std::string(defaultBackgroundPath);
  }
  return std::nullopt;
}

std::string defaultBackgroundPath(const UserDefaults& defaults) {
  // Unset becomes empty, which sheetBackgroundImagePath treats as no default.
  return defaults.text("defaultBackgroundPath").value_or(std::string());
}

}  // namespace glimra
