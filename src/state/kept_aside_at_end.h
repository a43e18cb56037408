#pragma once

#include <QString>

namespace glimra {

class UserDefaults;

// A save made while the process is ending (the desktop logging out) can find another
// program's version where Glimra's own file is, and move it aside with nobody there to be
// told: it is noted here for the next start to say (KeptAsideTeller).

// Notes that `file`, changed by another program, was kept as `keptAs`; `saved`: Glimra's
// version was then written in its place, which goes unsaid when not known.
void noteKeptAsideAtEnd(UserDefaults& defaults, const QString& file, const QString& keptAs,
                        bool saved = false);
// What was noted, as the user is told it, a line for each file; forgotten once taken. Empty
// when nothing was kept so.
QString takeKeptAsideAtEnd(UserDefaults& defaults);

}  // namespace glimra
