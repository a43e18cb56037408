#pragma once

#include <QWidget>
#include <array>
#include <optional>

#include "platform/uuid.h"
#include "ui/inspector/transform_frame.h"
#include "ui/kit/window_context.h"

class QHBoxLayout;

namespace glimra {

class AppState;
class CompactNumericField;
class DeferredCutResolver;
class GlimButton;
class UndoManager;

// The placement's frame and, while its sticker's path is edited, the path's frame.
struct PlacementFrames {
  TransformFrame placement;
  std::optional<TransformFrame> path;

  // With `cuts`, the frames are shown at once, around what stands in for cut outlines still
  // on their way.
  static std::optional<PlacementFrames> of(const AppState& state, const Uuid& placementID,
                                           DeferredCutResolver* cuts = nullptr);
  const TransformFrame& shown() const { return path ? *path : placement; }
};

// The reset button has something to do: the placement's proportions differ from its image's.
bool canResetAspectRatio(const Placement& placement, const Sticker* sticker);

// The Transform section: position, size and rotation of one placement in inches and degrees,
// with the aspect lock and the aspect reset. While the sticker's path is edited, X, Y, W and
// H edit the path's box instead. Each typed value is one undo step.
class TransformControls : public QWidget {
  Q_OBJECT

 public:
  TransformControls(const WindowContext& edit, const Uuid& placementID, QWidget* parent = nullptr);

  // Another placement; refresh() shows it.
  void setPlacementID(const Uuid& placementID) { placementID_ = placementID; }
  void refresh();
  // What typing `value` into a field does.
  void enter(TransformField field, double value);

  CompactNumericField* field(TransformField field) const { return fields_[int(field)]; }
  GlimButton* lockButton() const { return lock_; }
  GlimButton* resetButton() const { return reset_; }

 private:
  void editPath(TransformField field, double value);

  AppState& state_;
  UndoManager& undoManager_;
  DeferredCutResolver* cuts_;
  Uuid placementID_;
  std::array<CompactNumericField*, 5> fields_{};
  GlimButton* lock_ = nullptr;
  GlimButton* reset_ = nullptr;
  QHBoxLayout* aspectRow_ = nullptr;
  std::optional<bool> lockShown_;
};

}  // namespace glimra
