#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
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
class PendingEdit;
class UndoManager;

// The placement's frame and, while its sticker's path is edited, the path's frame.
struct PlacementFrames {
  TransformFrame placement;
  std::optional<TransformFrame> path;

  // Shown at once, around what stands in for cut outlines still on their way from `cuts`.
  static std::optional<PlacementFrames> of(const AppState& state, const Uuid& placementID,
                                           DeferredCutResolver& cuts);
  const TransformFrame& shown() const { return path ? *path : placement; }
};

// The reset button has something to do: the placement's proportions differ from its image's.
bool canResetAspectRatio(const Placement& placement, const Sticker* sticker);

// The Transform section: position, size and rotation of one placement in inches and degrees,
// with the aspect lock and the aspect reset. While the sticker's path is edited, X, Y, W and
// H edit the path's box instead. Each typed value is one undo step. X, Y, W and H of the
// placement are measured on its cut outlines, resolved on the cut pool: the field keeps the
// typed value until the edit lands.
class TransformControls : public QWidget {
  Q_OBJECT

 public:
  TransformControls(const WindowContext& edit, const Uuid& placementID, QWidget* parent = nullptr);

  // Another placement; refresh() shows it.
  void setPlacementID(const Uuid& placementID);
  void refresh();
  // What typing `value` into a field does.
  void enter(TransformField field, double value);

  CompactNumericField* field(TransformField field) const { return fields_[int(field)]; }
  GlimButton* lockButton() const { return lock_; }
  GlimButton* resetButton() const { return reset_; }

 private:
  void editPath(TransformField field, double value);
  // The typed value has landed (or found nothing to land on): the field shows the state again.
  void typedLanded(TransformField field, double value);
  // Gives the typed value to the placement as an edit that lands once measured on its cut, the
  // field showing the value meanwhile; the redo of an Undo that took it back gives it again.
  static void giveTyped(QPointer<TransformControls> shown, AppState& state,
                        UndoManager* undoManager, const Uuid& placementID, TransformField field,
                        double value, bool lockAspect);
  static QCoro::Task<void> landTyped(QPointer<TransformControls> shown, QPointer<AppState> state,
                                     PendingEdit& edit, Uuid placementID, TransformField field,
                                     double value, bool lockAspect);

  AppState& state_;
  UndoManager& undoManager_;
  DeferredCutResolver& cuts_;
  Uuid placementID_;
  std::array<CompactNumericField*, 5> fields_{};
  // What each field shows while the value typed into it is on its way to the placement.
  std::array<std::optional<double>, 5> typed_{};
  GlimButton* lock_ = nullptr;
  GlimButton* reset_ = nullptr;
  QHBoxLayout* aspectRow_ = nullptr;
  std::optional<bool> lockShown_;
};

}  // namespace glimra
