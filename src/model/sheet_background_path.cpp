#include "model/sheet_background_path.h"

#include "model/background_image_file.h"
#include "platform/user_defaults.h"

namespace glimra {

std::optional<std::string> sheetBackgroundImagePath(const SheetSettings& settings,
                                                    std::string_view defaultBackgroundPath) {
  // The override comes from the document file, which someone else may have made: it counts
  // only when it names a regular image file within the size limit.
  if (settings.backgroundOverridePath && !settings.backgroundOverridePath->empty() &&
      isUsableBackgroundImageFile(QString::fromStdString(*settings.backgroundOverridePath))) {
    return settings.backgroundOverridePath;
  }
  if (settings.backgroundUsesGlobalDefault && !defaultBackgroundPath.empty()) {
    return std::string(defaultBackgroundPath);
  }
  return std::nullopt;
}

std::string defaultBackgroundPath(const UserDefaults& defaults) {
  return defaults.text("defaultBackgroundPath").value_or(std::string());
}

}  // namespace glimra
