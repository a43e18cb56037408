#pragma once

#include <unordered_map>

#include "model/sticker.h"
#include "platform/uuid.h"

namespace glimra {

class AppState;

// Copies of the stickers the sheet's placements show, by ID, for drawing the sheet away from
// the state. Only the placed ones: the copy is taken on the main thread, and a library of
// thousands would hold up the window for nothing. A repeated ID finds the first sticker, as
// every lookup in the library does.
std::unordered_map<Uuid, Sticker> placedStickers(const AppState& state);

}  // namespace glimra
