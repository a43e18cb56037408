#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/sheet_settings.h"

namespace glimra {

class UserDefaults;

// The image behind a sheet: its own override path when it has a non-empty one; otherwise,
// when the sheet follows the global default, the user's default background when that is set;
// otherwise none. The path is taken as given; whether it names a usable file is checked where
// documents are opened, and a file that does not load is simply not drawn.
std::optional<std::string> sheetBackgroundImagePath(const SheetSettings& settings,
                                                    std::string_view defaultBackgroundPath);

// The user's default background, stored under "defaultBackgroundPath"; empty when unset.
std::string defaultBackgroundPath(const UserDefaults& defaults);

}  // namespace glimra
