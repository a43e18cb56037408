#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "model/cut_path.h"
#include "model/sticker_library.h"
#include "platform/uuid.h"

namespace glimra {

class AppState;
class UndoManager;

// Where one cut layer sits in the library. Valid until the library next changes, so the
// commands look it up again after every wait.
struct CutLayerLocation {
  StickerLocation sticker;
  std::size_t layer = 0;
  friend bool operator==(const CutLayerLocation&, const CutLayerLocation&) = default;
};

// The layer the edit commands change: the selected one, or the first when none is
// selected; nothing when the first sticker with the ID lacks it.
std::optional<CutLayerLocation> editedCutLayer(const AppState& state, const Uuid& stickerID);
// The layer with `layerID` of the first sticker with `stickerID`.
std::optional<CutLayerLocation> cutLayerOfFirstSticker(const AppState& state, const Uuid& stickerID,
                                                       const Uuid& layerID);
// The layer with `layerID` of the first sticker with `stickerID` that has such a layer.
std::optional<CutLayerLocation> cutLayerOfAnySticker(const AppState& state, const Uuid& stickerID,
                                                     const Uuid& layerID);

const StickerCutLayer& layerAt(const StickerLibrary& library, CutLayerLocation at);

// Registers the return of the layer's path to `before`; running it registers the return to
// the path it replaced, so every path edit can be redone. Without a layer ID it does nothing.
void registerPathUndo(AppState& state, UndoManager* undoManager, const Uuid& stickerID,
                      std::optional<Uuid> layerID, CutPath before, const QString& name);

// Writes one layer field (or the whole layer) and announces the library once.
void changeLayer(AppState& state, CutLayerLocation at,
                 const std::function<void(StickerCutLayer&)>& change);

// Placements of the sticker whose enabled peel tab the layer carries, in order, judged on the
// sticker as it is now.
std::vector<std::size_t> placementsWithPeelTabOnLayer(const AppState& state, const Sticker& sticker,
                                                      const Uuid& layerID);
// Takes the peel tab and its layer choice from each of these placements, one write each.
void removePeelTabs(AppState& state, const std::vector<std::size_t>& placementIndices);

}  // namespace glimra
