#pragma once

#include <QWidget>

#include "ui/kit/window_context.h"

namespace glimra {

class AlignButtons;
class AppState;
class EyebrowLabel;
class GlimButton;
class InspectorLayoutStore;
class InspectorSection;
class ReorderingSectionStack;
class UndoManager;

// The inspector's panel for several selected placements: how many, six buttons that align
// them with one another, and one that deletes them all.
class MultiSelectPanel : public QWidget {
  Q_OBJECT

 public:
  MultiSelectPanel(const WindowContext& edit, InspectorLayoutStore& store,
                   QWidget* parent = nullptr);

  void refresh();

  EyebrowLabel* countLabel() const { return count_; }
  InspectorSection* alignSection() const { return alignSection_; }
  AlignButtons* alignButtons() const { return align_; }
  GlimButton* deleteButton() const { return delete_; }

 private:
  AppState& state_;
  UndoManager& undoManager_;
  EyebrowLabel* count_;
  ReorderingSectionStack* stack_;
  InspectorSection* alignSection_;
  AlignButtons* align_;
  GlimButton* delete_;
};

}  // namespace glimra
