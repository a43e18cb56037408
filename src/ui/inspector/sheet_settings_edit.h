#pragma once

#include <functional>

#include "model/sheet_settings.h"

class QWidget;

namespace glimra {

class AppState;

// One assignment of the sheet's settings through the state's setter: the sheet panel writes
// field by field, as the canvas and autosave follow every step. No undo step.
void editSheetSettings(AppState& state, const std::function<void(SheetSettings&)>& change);

// Leaves the wheel to the scrolling pane: a picker under the pointer would otherwise
// change a setting while the user scrolls past it.
void passWheelToPane(QWidget& control);

}  // namespace glimra
