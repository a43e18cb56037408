#pragma once

namespace glimra {

// Qt's own file panel, where no portal serves, keeps its state (the last folder, the history,
// the column widths) in Qt's user settings, and writes them, synced to the disk on the main
// thread, as each panel goes: the window's kept panels all go at the quit, one sync or more
// each, seconds without a frame on a slow disk. Glimra's own settings are kept apart, so Qt's
// go to the session's runtime folder where it is a memory file system, on which a sync costs
// nothing, and the panels' state lasts the session. Elsewhere (no runtime folder, or one on a
// disk) they go nowhere: Qt neither reads nor writes them, and the kept panels' state lasts the
// run. Called once at start, before the first panel.
void keepQtSettingsOffTheDisk();

}  // namespace glimra
