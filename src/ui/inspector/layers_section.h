#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "model/placement.h"
#include "model/sticker.h"
#include "ui/inspector/layer_row_content.h"
#include "ui/kit/window_context.h"

class QVBoxLayout;

namespace glimra {

struct InspectorContext;
class LayerRow;

// The rows of a placement's layers list: the sticker's image first, then each cut layer in
// order. The closures act through the state and the library with `undoManager`;
// `renamePrompt` asks for a new name.
struct LayerRowActions {
  UndoManager& undoManager;
  std::function<std::optional<QString>(const QString& current)> renamePrompt;
};
std::vector<LayerRowContent> layerRows(AppState& state, LibraryManager& library,
                                       const Sticker& sticker, const Placement& placement,
                                       const LayerRowActions& actions);

// The "Layers" section of a placement: the rows of the context's placement, nothing while the
// context is not one placement of a library sticker.
class LayersSection : public QWidget {
  Q_OBJECT

 public:
  explicit LayersSection(const WindowContext& edit, QWidget* parent = nullptr);

  void setContext(const InspectorContext& context);

  const std::vector<LayerRowContent>& rows() const { return rows_; }
  // The row widgets, in order.
  std::vector<LayerRow*> rowWidgets() const;

 private:
  void placeRowsInTabOrder(const std::vector<LayerRow*>& rows) const;

  WindowContext edit_;
  std::vector<LayerRowContent> rows_;
  QWidget* list_;
  QVBoxLayout* listLayout_;
};

}  // namespace glimra
