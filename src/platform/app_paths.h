#pragma once

#include <QString>

namespace glimra {

// "$XDG_DATA_HOME/Glimra", else "~/.local/share/Glimra": the application's own files.
// Not created here; writers make the folders they need.
QString applicationDataDirectory();

// "$XDG_CONFIG_HOME/Glimra", else "~/.config/Glimra": where the user defaults live.
QString applicationConfigDirectory();

}  // namespace glimra
