// Stand-ins for commands that the layer-row, placement and view areas of the state own. The
// cut-layer and packing commands call them; this file goes when those areas arrive, and
// their definitions then replace these.
#include <QPointer>

#include "platform/undo_manager.h"
#include "state/app_state.h"
#include "state/cut_layer_lookup.h"

namespace glimra {

void AppState::restoreCutLayer(const Uuid& stickerID, const StickerCutLayer& layer,
                               std::optional<Uuid> selectedCutLayerID, UndoManager* undoManager) {
  const auto at = cutLayerOfFirstSticker(*this, stickerID, layer.id);
  if (!at) return;
  StickerCutLayer current = layerAt(library_, *at);
  const std::optional<Uuid> selectedBefore = selectedCutLayerID_;
  changeLayer(*this, *at, [&](StickerCutLayer& target) { target = layer; });
  setSelectedCutLayerID(selectedCutLayerID);
  setSelectedCutPathNodeIndices({});
  markDirtyIfPlaced(stickerID);
  if (!undoManager) return;
  undoManager->registerUndo([self = QPointer<AppState>(this), stickerID, current, selectedBefore,
                             manager = QPointer<UndoManager>(undoManager)] {
    if (self) self->restoreCutLayer(stickerID, current, selectedBefore, manager.data());
  });
  // The step keeps the name of the command being undone or redone.
}

void AppState::setSingleOutline(bool, const Uuid&, std::optional<Uuid>, UndoManager*) {}

void AppState::applyDefaultPeelTab(Placement&) const {}

void AppState::setCropToCutLine(bool crop, const Uuid& stickerID, UndoManager* undoManager) {
  const auto location = locateSticker(stickerID);
  if (!location) return;
  const bool old = library_[location->group].stickers[location->sticker].cropRasterToCutLine;
  if (old == crop) return;
  updateLibrary([&](std::vector<StickerGroup>& library) {
    library[location->group].stickers[location->sticker].cropRasterToCutLine = crop;
  });
  markDirtyIfPlaced(stickerID);
  if (!undoManager) return;
  undoManager->registerUndo([self = QPointer<AppState>(this), old, stickerID,
                             manager = QPointer<UndoManager>(undoManager)] {
    if (self) self->setCropToCutLine(old, stickerID, manager.data());
  });
  undoManager->setActionName(QStringLiteral("Crop to Cut Line"));
}

}  // namespace glimra
