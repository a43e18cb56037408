#pragma once

namespace glimra {

class AppState;
class RefreshOnce;

// Marks a placement's section stale on every change of what such a section shows: the
// selection, the placements, the library, path editing, the selected cut layer and the sheet.
void refreshOnPlacementChanges(AppState& state, RefreshOnce& refresh);

}  // namespace glimra
