#pragma once

#include <cstddef>
#include <optional>

#include "state/app_state.h"

namespace glimra {

// The index of the first placement with this ID.
inline std::optional<std::size_t> placementIndex(const AppState& state, const Uuid& id) {
  const auto& placements = state.placements();
  for (std::size_t i = 0; i < placements.size(); ++i) {
    if (placements[i].id == id) return i;
  }
  return std::nullopt;
}

// The first placement with this ID, or null; valid until the placements change.
inline const Placement* findPlacement(const AppState& state, const Uuid& id) {
  const auto index = placementIndex(state, id);
  return index ? &state.placements()[*index] : nullptr;
}

}  // namespace glimra
