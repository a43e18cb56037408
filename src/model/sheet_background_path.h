#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/sheet_settings.h"

namespace glimra {

class UserDefaults;

// The image behind a sheet: its own override path when it names a regular image file within
// the size limit; otherwise, when the sheet follows the global default, the user's default
// background when that is set; otherwise none. A default that does not load is not drawn.
// The override comes from the document, so every reader of it (the canvas, printing,
// exports) takes it from here and never opens what fails the check.
std::optional<std::string> sheetBackgroundImagePath(const SheetSettings& settings,
                                                    std::string_view defaultBackgroundPath);

// The user's default background, stored under "defaultBackgroundPath"; empty when unset.
std::string defaultBackgroundPath(const UserDefaults& defaults);

}  // namespace glimra
