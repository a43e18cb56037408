#pragma once

#include <string>

#include "model/sticker_group.h"
#include "state/app_state.h"

namespace glimra {

// Makes the state's library one group named `groupName` holding only `sticker`.
inline void setLibraryOfOne(AppState& state, const Sticker& sticker, const std::string& groupName) {
  state.setLibrary({StickerGroup{Uuid::random(), groupName, StickerGroup::Kind::local, {sticker}}});
}

}  // namespace glimra
