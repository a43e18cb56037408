#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "model/placement.h"
#include "model/sticker.h"
#include "ui/inspector/layer_row_content.h"

class QVBoxLayout;

namespace glimra {

class AppState;
class LayerRow;
class LibraryManager;
class RefreshOnce;
class UndoManager;

// The rows of a placement's layers list: the sticker's image first, then each cut layer in
// order. The closures act through the state and the library with the undo manager that
// `undoManager` gives at the moment of the action; `renamePrompt` asks for a new name.
struct LayerRowActions {
  std::function<UndoManager*()> undoManager;
  std::function<std::optional<QString>(const QString& current)> renamePrompt;
};
std::vector<LayerRowContent> layerRows(AppState& state, LibraryManager& library,
                                       const Sticker& sticker, const Placement& placement,
                                       const LayerRowActions& actions);

// The "Layers" section of a placement. It follows the state's single selected placement by
// itself and shows nothing while the selection is not one placement of a library sticker.
class LayersSection : public QWidget {
  Q_OBJECT

 public:
  LayersSection(AppState& state, LibraryManager& library, QWidget* parent = nullptr);

  void setUndoManager(UndoManager* undoManager);
  void refresh();

  const std::vector<LayerRowContent>& rows() const { return rows_; }
  // The row widgets, in order.
  std::vector<LayerRow*> rowWidgets() const;

 private:
  AppState& state_;
  LibraryManager& library_;
  QPointer<UndoManager> undoManager_;
  RefreshOnce* refresher_;
  std::vector<LayerRowContent> rows_;
  QWidget* list_;
  QVBoxLayout* listLayout_;
};

}  // namespace glimra
