#pragma once

#include <QString>

namespace glimra {

// "$XDG_DATA_HOME/Glimra", else "~/.local/share/Glimra": the application's own files.
// Not created here; writers make the folders they need.
QString applicationDataDirectory();

// "$XDG_CONFIG_HOME/Glimra", else "~/.config/Glimra": where the user defaults live.
QString applicationConfigDirectory();

// "$XDG_STATE_HOME/Glimra", else "~/.local/state/Glimra": what the application keeps of its
// past runs, such as the debug log.
QString applicationStateDirectory();

}  // namespace glimra
