#pragma once

namespace glimra {

class AppState;
class RefreshOnce;

// Marks the inspector stale on every change of what it shows: the selection, the placements,
// the library, the sheet, path editing and the selected cut layer, the printers, the print
// queue and the stored settings it shows (not, say, the sidebar's width as its grip moves).
// The inspector alone listens; its panels and sections are handed what they show.
void refreshOnInspectedChanges(AppState& state, RefreshOnce& refresh);

}  // namespace glimra
