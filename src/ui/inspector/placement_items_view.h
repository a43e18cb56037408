#pragma once

#include <QWidget>

#include "ui/kit/window_context.h"

class QLabel;

namespace glimra {

class AppState;
class GlimButton;
class LibraryManager;
class PlacementLayerScrollView;
class UndoManager;

// The content of the sheet's items section, shared by the sheet panel and a placement's
// panel: the placement list (or a line saying the sheet is empty) and "Auto-arrange".
class PlacementItemsView : public QWidget {
  Q_OBJECT

 public:
  explicit PlacementItemsView(const WindowContext& edit, QWidget* parent = nullptr);

  void refresh();

  PlacementLayerScrollView* list() const { return list_; }
  QLabel* emptyLabel() const { return empty_; }
  GlimButton* autoArrangeButton() const { return autoArrange_; }

 private:
  AppState& state_;
  UndoManager& undoManager_;
  PlacementLayerScrollView* list_;
  QLabel* empty_;
  GlimButton* autoArrange_;
};

}  // namespace glimra
