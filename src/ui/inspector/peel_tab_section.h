#pragma once

#include <QWidget>
#include <optional>

#include "model/placement.h"
#include "ui/kit/window_context.h"

namespace glimra {

class AppState;
class InspectorSlider;
class UndoManager;

// The size and position of a placement's peel tab, shown while the tab is on. A size drag
// leaves the document alone until release, so the tab is not searched for again at every
// step; a position drag moves the tab live. Either drag is one undo step, and a typed value
// applies at once without one.
class PeelTabSection : public QWidget {
  Q_OBJECT

 public:
  explicit PeelTabSection(const WindowContext& edit, QWidget* parent = nullptr);
  ~PeelTabSection() override;

  // The placement as it is now. Another placement ends a drag on the previous one first.
  void setPlacement(const std::optional<Placement>& placement);

  InspectorSlider* sizeSlider() const { return size_; }
  InspectorSlider* positionSlider() const { return position_; }
  bool isSizeDragging() const { return radiusDragStart_.has_value(); }

 private:
  // The placement as the state holds it now: drags end between refreshes.
  const Placement* stored() const;
  double currentRadius() const;
  double currentOffset() const;
  void write(const PeelTab& tab, UndoManager* undoManager);
  void writeSize(double radiusMM);
  void beginSizeDrag();
  void endSizeDrag();
  void writePosition(double offsetMM);
  void beginPositionDrag();
  void endPositionDrag();
  void showValues();

  AppState& state_;
  UndoManager& undoManager_;
  std::optional<Placement> placement_;
  // View state of the drags.
  std::optional<double> radiusDragStart_;
  std::optional<double> liveRadiusMM_;
  std::optional<double> offsetDragStart_;
  InspectorSlider* size_;
  InspectorSlider* position_;
};

}  // namespace glimra
