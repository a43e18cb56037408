#include <algorithm>
#include <cmath>

#include "platform/undo_manager.h"
#include "state/app_state.h"
#include "state/cut_layer_lookup.h"

namespace glimra {

namespace {

// Tenths of a millimetre, halves away from zero, within [low, high]; not a number: high.
double normalizedTenths(double value, double low, double high) {
  if (!(value < high)) return high;
  return std::round(std::max(value, low) * 10) / 10;
}

using LayerField = double StickerCutLayer::*;

void setLayerValue(AppState& state, const Uuid& stickerID, std::optional<CutLayerLocation> at,
                   LayerField field, double value) {
  if (!at || layerAt(state.library(), *at).*field == value) return;
  changeLayer(state, *at, [&](StickerCutLayer& layer) { layer.*field = value; });
  state.markDirtyIfPlaced(stickerID);
}

// Registers the return of the layer's margin (or corner radius) to `from`; running it
// registers the return to the value it replaced, so the step can be redone. Without a layer ID
// the step acts on whatever layer is active when it runs.
void registerLayerValueUndo(AppState& state, const Uuid& stickerID, std::optional<Uuid> layerID,
                            double from, UndoManager* undoManager, bool margin,
                            const QString& name) {
  registerGuardedUndo(
      state, undoManager, name,
      [stickerID, layerID, from, margin, undoManager, name](AppState& self) {
        const auto at = layerID ? cutLayerOfAnySticker(self, stickerID, *layerID)
                                : editedCutLayer(self, stickerID);
        const LayerField field =
            margin ? &StickerCutLayer::cutMarginMM : &StickerCutLayer::cornerRadiusMM;
        const std::optional<double> replaced =
            at ? std::optional<double>(layerAt(self.library(), *at).*field) : std::nullopt;
        if (layerID && margin) {
          self.setCutLayerMargin(stickerID, *layerID, from);
        } else if (layerID) {
          self.setCutLayerCornerRadius(stickerID, *layerID, from);
        } else if (margin) {
          self.setActiveCutLayerMargin(stickerID, from);
        } else {
          self.setActiveCutLayerCornerRadius(stickerID, from);
        }
        if (replaced) {
          registerLayerValueUndo(self, stickerID, layerID, *replaced, undoManager, margin, name);
        }
      });
}

// The end of a drag registers one step back to the start value; a drag that ends where it
// began (a press on the knob) registers nothing, so it leaves the redo steps alone.
void commitLayerValue(AppState& state, const Uuid& stickerID, double from, UndoManager* undoManager,
                      bool margin, const QString& name) {
  std::optional<Uuid> layerID = state.selectedCutLayerID();
  if (!layerID) {
    const Sticker* sticker = state.sticker(stickerID);
    if (sticker && !sticker->cutLayers.empty()) layerID = sticker->cutLayers.front().id;
  }
  const LayerField field =
      margin ? &StickerCutLayer::cutMarginMM : &StickerCutLayer::cornerRadiusMM;
  const auto at = layerID ? cutLayerOfAnySticker(state, stickerID, *layerID) : std::nullopt;
  if (at && layerAt(state.library(), *at).*field == from) return;
  registerLayerValueUndo(state, stickerID, layerID, from, undoManager, margin, name);
}

}  // namespace

double AppState::normalizedCutMarginMM(double value) {
  return normalizedTenths(value, -10, 10);
}

double AppState::normalizedCornerRadiusMM(double value) {
  return normalizedTenths(value, 0, 50);
}

void AppState::setCutLayerMargin(const Uuid& stickerID, const Uuid& layerID, double marginMM) {
  setLayerValue(*this, stickerID, cutLayerOfAnySticker(*this, stickerID, layerID),
                &StickerCutLayer::cutMarginMM, normalizedCutMarginMM(marginMM));
}

void AppState::setCutLayerCornerRadius(const Uuid& stickerID, const Uuid& layerID,
                                       double radiusMM) {
  setLayerValue(*this, stickerID, cutLayerOfAnySticker(*this, stickerID, layerID),
                &StickerCutLayer::cornerRadiusMM, normalizedCornerRadiusMM(radiusMM));
}

void AppState::setActiveCutLayerMargin(const Uuid& stickerID, double marginMM) {
  setLayerValue(*this, stickerID, editedCutLayer(*this, stickerID), &StickerCutLayer::cutMarginMM,
                normalizedCutMarginMM(marginMM));
}

void AppState::setActiveCutLayerCornerRadius(const Uuid& stickerID, double radiusMM) {
  setLayerValue(*this, stickerID, editedCutLayer(*this, stickerID),
                &StickerCutLayer::cornerRadiusMM, normalizedCornerRadiusMM(radiusMM));
}

void AppState::commitCutMargin(const Uuid& stickerID, double fromMM, UndoManager* undoManager) {
  commitLayerValue(*this, stickerID, fromMM, undoManager, true,
                   QStringLiteral("Change Cut Margin"));
}

void AppState::commitCornerRadius(const Uuid& stickerID, double fromMM, UndoManager* undoManager) {
  commitLayerValue(*this, stickerID, fromMM, undoManager, false,
                   QStringLiteral("Change Corner Radius"));
}

}  // namespace glimra
