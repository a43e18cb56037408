#pragma once

#include <QObject>
#include <map>
#include <optional>
#include <set>

#include "model/cut_path.h"
#include "model/peel_tab.h"
#include "platform/uuid.h"

namespace glimra {

class AppState;

// What the tools are doing to the open document, apart from the document itself: the path
// being edited with its selected nodes, and the peel tabs a margin drag holds. The application
// state owns it; the margin drag lifts and puts back its tabs through the state's commands.
//
// Every observable field announces every assignment with its own signal, also when the value
// did not change. Nothing here marks the document modified.
class EditSession : public QObject {
  Q_OBJECT

 public:
  explicit EditSession(AppState& state);

  // --- Observable fields -------------------------------------------------------------------
  // The sticker whose active layer's path is being edited; none outside the path editor.
  const std::optional<Uuid>& pathEditStickerID() const { return pathEditStickerID_; }
  void setPathEditStickerID(std::optional<Uuid> value);
  // The placement the path is edited on, when the editor was opened on one.
  const std::optional<Uuid>& pathEditPlacementID() const { return pathEditPlacementID_; }
  void setPathEditPlacementID(std::optional<Uuid> value);
  const std::set<NodeID>& selectedCutPathNodeIndices() const { return selectedCutPathNodeIndices_; }
  void setSelectedCutPathNodeIndices(std::set<NodeID> value);
  // Leaves the path editor: no sticker, no placement, no selected nodes, in this order.
  void endPathEditing();

  // --- The margin drag -----------------------------------------------------------------------
  // A peel tab a margin drag has lifted off, with the layer it sat on.
  struct SuspendedPeelTab {
    PeelTab tab;
    std::optional<Uuid> layerID;
    friend bool operator==(const SuspendedPeelTab&, const SuspendedPeelTab&) = default;
  };
  // While the margin of a sticker is dragged its placements' tabs are off, since a tab placed
  // on an outline that changes under the pointer jumps about. The session keeps them, so they
  // come back whatever ends the drag: its release, the panel going away, another document.
  // A second suspension while one is held takes nothing further off. Neither is an undo step.
  void suspendPeelTabsForMarginDrag(const Uuid& stickerID);
  void restorePeelTabsAfterMarginDrag();
  const std::map<Uuid, SuspendedPeelTab>& marginDragDisabledPeelTabs() const {
    return marginDragDisabledPeelTabs_;
  }

 signals:
  void pathEditStickerIDChanged();
  void pathEditPlacementIDChanged();
  void selectedCutPathNodeIndicesChanged();

 private:
  AppState& state_;

  std::optional<Uuid> pathEditStickerID_{};
  std::optional<Uuid> pathEditPlacementID_{};
  std::set<NodeID> selectedCutPathNodeIndices_{};
  std::map<Uuid, SuspendedPeelTab> marginDragDisabledPeelTabs_{};
};

}  // namespace glimra
