/*
 * Shows a placement's position, size and rotation in fields and turns typed values into edits.
 * enter() chooses the way: rotation is applied at once, a size or position typed during a path
 * edit reshapes the path in editPath(), and any other value goes to giveTyped(). That one
 * registers a pending edit, and the coroutine landTyped() measures it on the cut pool before it
 * reaches the state. Until then typed_ holds the value, and refresh() leaves that field alone.
 * typedLanded() clears the slot and refreshes the fields from the state.
 */
#include "ui/inspector/transform_controls.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "geometry/deferred_cut_resolver.h"
#include "geometry/placement_cut_resolver.h"
#include "model/sticker.h"
#include "state/app_state.h"
#include "state/placement_index.h"
#include "ui/inspector/compact_numeric_field.h"
#include "ui/kit/glim_button.h"
#include "ui/kit/glim_control_style.h"
#include "ui/kit/glim_control_width.h"
#include "ui/kit/symbol_image.h"

namespace glimra {

namespace {

// The active path's frame while the sticker's path is edited and its box is not flat.
std::optional<TransformFrame> pathFrame(const AppState& state, const Placement& placement,
                                        const Sticker& sticker) {
  // Only the sticker whose path is being edited gets a path frame. enter() relies on this same
  // test to send a typed value to the path.
  if (state.editSession().pathEditStickerID() != sticker.id) return std::nullopt;
  const std::optional<CutPath> path = state.activeCutPath(sticker);
  if (!path) return std::nullopt;
  const Rect box = pathNodeBounds(*path, placement.size);
  // Written as !(x > 0) rather than x <= 0 so that a NaN side is turned away too.
  if (box.isNull() || !(box.width > 0) || !(box.height > 0)) return std::nullopt;
  return TransformFrame::of(placement, box);
}

}  // namespace

// Gives nothing only when the placement is gone. A missing sticker still gives the placement's own
// frame, just without a path frame.
std::optional<PlacementFrames> PlacementFrames::of(const AppState& state, const Uuid& placementID,
                                                   DeferredCutResolver& cuts) {
  const Placement* placement = findPlacement(state, placementID);
  if (!placement) return std::nullopt;
  const Sticker* sticker = state.sticker(placement->stickerID);
  const Rect box = contentBounds(*placement, sticker, cuts);
  PlacementFrames frames{TransformFrame::of(*placement, box), std::nullopt};
  if (sticker) frames.path = pathFrame(state, *placement, *sticker);
  return frames;
}

// True when the placement's proportions differ from the image's by at least 0.1 percent. An image
// of 1000 x 500 has ratio 2: a placement of 3 x 1.5 matches it, while 3 x 1.6 has 1.875, is off by
// 0.0625 and can be reset. The checks for positive sides also keep the divisions from a zero
// divisor.
bool canResetAspectRatio(const Placement& placement, const Sticker* sticker) {
  if (!sticker) return false;
  const std::optional<Size> pixels = sticker->imagePixelSize();
  if (!pixels || !(pixels->width > 0) || !(pixels->height > 0)) return false;
  if (!(placement.size.width > 0) || !(placement.size.height > 0)) return false;
  const double ratio = pixels->width / pixels->height;
  return std::abs(ratio - placement.size.width / placement.size.height) / ratio >= 0.001;
}

TransformControls::TransformControls(const WindowContext& edit, const Uuid& placementID,
                                     QWidget* parent)
    : QWidget(parent),
      state_(edit.state),
      undoManager_(edit.undoManager),
      cuts_(edit.cuts),
      placementID_(placementID) {
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(8);
  const auto makeField = [&](TransformField which, const QString& label, const QString& suffix,
                             int precision) {
    auto* field = new CompactNumericField(label, suffix, precision);
    connect(field, &CompactNumericField::committed, this,
            [this, which](double value) { enter(which, value); });
    // The enum's value is the index into both fields_ and typed_, and refresh() casts the index
    // back, so the three must stay in step. It also means that the order in which row()'s
    // arguments are evaluated does not matter.
    fields_[int(which)] = field;
    return field;
  };
  const QString inches = QStringLiteral("in");
  const auto row = [&](QWidget* first, QWidget* second) {
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(first, 1);
    line->addWidget(second, 1);
    rows->addLayout(line);
  };
  row(makeField(TransformField::x, QStringLiteral("X"), inches, 2),
      makeField(TransformField::y, QStringLiteral("Y"), inches, 2));
  row(makeField(TransformField::width, QStringLiteral("W"), inches, 2),
      makeField(TransformField::height, QStringLiteral("H"), inches, 2));

  auto* buttons = new QWidget;
  aspectRow_ = new QHBoxLayout(buttons);
  aspectRow_->setContentsMargins(0, 0, 0, 0);
  aspectRow_->setSpacing(4);
  reset_ =
      new GlimButton(QString(), GlimControlWidth::flexible(), GlimControlStyle::magenta(), false);
  reset_->setIcon(symbolIcon(QStringLiteral("arrow.counterclockwise")));
  connect(reset_, &QAbstractButton::clicked, this,
          [this] { state_.resetAspectRatio(placementID_, &undoManager_); });
  aspectRow_->addWidget(reset_, 1);
  row(makeField(TransformField::rotation, QStringLiteral("R"), QStringLiteral("°"), 1), buttons);
  // The frame shown around outlines that stood in for the cuts is measured again.
  connect(&cuts_, &DeferredCutResolver::landed, this,
          [this](const Uuid& placementID, CutAsker asker) {
            // Results for other askers or other placements are left out, as they change nothing
            // shown here.
            if (asker == CutAsker::inspector && placementID == placementID_) refresh();
          });
  refresh();
}

void TransformControls::setPlacementID(const Uuid& placementID) {
  // A value typed for the placement shown before lands on it, not in these fields.
  if (placementID != placementID_) typed_ = {};
  // Does not refresh by itself: the caller follows with refresh(), as
  // SinglePlacementPanel::setContext() does.
  placementID_ = placementID;
}

void TransformControls::refresh() {
  const Placement* placement = findPlacement(state_, placementID_);
  if (!placement) return;
  // What is shown never waits for the cut outlines; what is typed is measured on them.
  const std::optional<PlacementFrames> frames = PlacementFrames::of(state_, placementID_, cuts_);
  for (std::size_t index = 0; index < fields_.size(); ++index) {
    // A typed value still on its way would otherwise jump back to the old measurement until it
    // lands.
    if (typed_[index]) continue;
    fields_[index]->setValue(
        transformFieldValue(TransformField(index), frames->shown(), *placement));
  }
  const bool locked = state_.lockAspectRatio();
  const QString noun =
      state_.sheetSupportsCut() ? QStringLiteral("sticker") : QStringLiteral("image");
  // The button is replaced only when the lock differs from the one it was made for, so an ordinary
  // refresh leaves it in place under the pointer.
  if (lockShown_ != locked) {
    // A button's style is fixed when it is made, so flipping the lock makes the other one.
    if (lock_) {
      // deleteLater() waits for the event loop, so a button whose own click led here is not
      // destroyed while it is still sending its signal.
      aspectRow_->removeWidget(lock_);
      lock_->deleteLater();
    }
    lock_ =
        new GlimButton(QString(), GlimControlWidth::flexible(),
                       locked ? GlimControlStyle::green() : GlimControlStyle::magenta(), locked);
    lock_->setIcon(symbolIcon(locked ? QStringLiteral("lock.fill") : QStringLiteral("lock.open")));
    connect(lock_, &QAbstractButton::clicked, this,
            [this] { state_.setLockAspectRatio(!state_.lockAspectRatio()); });
    // Index 0 keeps the lock in front of the reset button, which was added to the row first.
    aspectRow_->insertWidget(0, lock_, 1);
    lockShown_ = locked;
  }
  lock_->setToolTip(QStringLiteral("Lock ") + noun +
                    QStringLiteral(" aspect ratio while resizing. Hold Option to temporarily "
                                   "unlock."));
  reset_->setToolTip(QStringLiteral("Reset this ") + noun +
                     QStringLiteral(" to its original image aspect ratio"));
  // A locked ratio rules out the reset, as does a placement that already has the image's
  // proportions.
  reset_->setEnabled(!locked &&
                     canResetAspectRatio(*placement, state_.sticker(placement->stickerID)));
}

void TransformControls::enter(TransformField field, double value) {
  const Placement* placement = findPlacement(state_, placementID_);
  if (!placement) return;
  if (field == TransformField::rotation) {
    // The field is in degrees and the state takes radians: 90 becomes about 1.5708. Rotation needs
    // no cut outline, so it skips the pending edit.
    state_.rotatePlacement(placementID_, value * 0.017453292519943295, &undoManager_);
    return;
  }
  const Sticker* sticker = state_.sticker(placement->stickerID);
  if (sticker && pathFrame(state_, *placement, *sticker)) {
    editPath(field, value);
    return;
  }
  giveTyped(this, state_, &undoManager_, placementID_, field, value, state_.lockAspectRatio());
}

// Works without a this pointer, because the edit can outlive the controls that started it. shown
// turns null once they are destroyed, and the edit goes on without them. lockAspect is the lock as
// it was when the value was entered, so flipping it later does not alter this edit.
void TransformControls::giveTyped(QPointer<TransformControls> shown, AppState& state,
                                  UndoManager* undoManager, const Uuid& placementID,
                                  TransformField field, double value, bool lockAspect) {
  // The controls may have moved on to another placement, whose fields must not take this value.
  if (shown && shown->placementID_ == placementID) {
    shown->typed_[int(field)] = value;
    shown->fields_[int(field)]->setValue(value);
  }
  const bool moves = field == TransformField::x || field == TransformField::y;
  const QPointer<AppState> target(&state);
  std::shared_ptr<PendingEdit> pending = state.givePendingEdit(
      moves ? DocumentWork::Kind::stickerMoved : DocumentWork::Kind::stickerResized,
      (moves ? QStringLiteral("Move ") : QStringLiteral("Resize ")) + state.itemNoun(), undoManager,
      [shown, target, undo = QPointer<UndoManager>(undoManager), placementID, field, value,
       lockAspect] {
        // Gives the same edit anew from the captured values, provided the state still exists; the
        // undo manager may be null by then.
        if (target) giveTyped(shown, *target, undo.data(), placementID, field, value, lockAspect);
      });
  // Has to be set before the edit is moved into cutEdits() below, which leaves pending empty.
  // Giving up frees the field, which then shows the state's value again.
  pending->whenGivenUp([shown, field, value] {
    if (shown) shown->typedLanded(field, value);
  });
  state.cutEdits().add(std::move(pending), [shown, target, placementID, field, value,
                                            lockAspect](PendingEdit& edit) {
    return landTyped(shown, target, edit, placementID, field, value, lockAspect);
  });
}

// The arguments are taken by value because the coroutine suspends, and references to a caller's
// locals would dangle. Only edit is a reference, so it must live until the coroutine ends.
QCoro::Task<void> TransformControls::landTyped(QPointer<TransformControls> shown,
                                               QPointer<AppState> state, PendingEdit& edit,
                                               Uuid placementID, TransformField field, double value,
                                               bool lockAspect) {
  while (state && !edit.isGivenUp()) {
    const Placement* placement = findPlacement(*state, placementID);
    if (!placement) break;
    // A copy, as the placement in the state may change or go while the measurement runs. It serves
    // both as the input and as the mark to compare against afterwards.
    const Placement asked = *placement;
    const Sticker* found = state->sticker(asked.stickerID);
    const std::optional<PlacementCutResolver::CacheKey> cut =
        found ? std::optional(PlacementCutResolver::cacheKey(asked, *found)) : std::nullopt;
    // The worker gets copies of the placement and sticker and does not touch the state from the
    // pool.
    const TypedPlacement typed = co_await resolvedOn(
        state->cutPool(), [field, value, asked, lockAspect,
                           sticker = found ? std::optional<Sticker>(*found) : std::nullopt] {
          return typedPlacement(field, value, asked, sticker ? &*sticker : nullptr, lockAspect);
        });
    // Everything may have changed across the co_await, so the state and the edit are tested again
    // and the placement and sticker are looked up anew rather than through the old pointers.
    if (!state || edit.isGivenUp()) break;
    placement = findPlacement(*state, placementID);
    if (!placement) break;
    found = state->sticker(placement->stickerID);
    // Measured on a placement or a cut that has changed meanwhile: measured again on what is.
    if (!(*placement == asked) ||
        cut != (found ? std::optional(PlacementCutResolver::cacheKey(*placement, *found))
                      : std::nullopt)) {
      // For example, if the placement is moved while its new width is being measured, asked no
      // longer equals it, and the next round starts from the moved one. The edit lands only when
      // nothing relevant changed during a round.
      continue;
    }
    const Point position = placement->position;
    edit.land([&](UndoManager* undo) {
      if (field == TransformField::x || field == TransformField::y) {
        state->movePlacement(placementID, typed.position, undo);
      } else {
        // A resize passes the placement's present position and takes only the size from the
        // measurement; a move takes only the position.
        state->resizePlacement(placementID, typed.size, position, undo);
      }
      return true;
    });
    break;
  }
  // Reached whether the edit landed, was given up or lost its placement, so the field does not go
  // on holding the typed value.
  if (shown) shown->typedLanded(field, value);
}

void TransformControls::typedLanded(TransformField field, double value) {
  // An empty slot also differs from any value, so a landing after setPlacementID() cleared the
  // slots changes nothing.
  if (typed_[int(field)] != value) return;  // a later value for the field is on its way
  typed_[int(field)].reset();
  refresh();
}

// Applied at once, with no pending edit, since the box comes from the path's own nodes and needs
// no cut outline. The checks repeat those of pathFrame(), as the path and box themselves are
// needed here.
void TransformControls::editPath(TransformField field, double value) {
  const Placement* placement = findPlacement(state_, placementID_);
  const Sticker* sticker = placement ? state_.sticker(placement->stickerID) : nullptr;
  if (!sticker || state_.editSession().pathEditStickerID() != sticker->id) return;
  const std::optional<CutPath> before = state_.activeCutPath(*sticker);
  if (!before) return;
  const Rect box = pathNodeBounds(*before, placement->size);
  if (box.isNull() || !(box.width > 0) || !(box.height > 0)) return;
  const TransformFrame frame = TransformFrame::of(*placement, box);
  const Rect target =
      editedPathBox(field, value, frame, placement->rotation, state_.lockAspectRatio());
  // Copied first, because the sticker pointer may not outlast the change to the state on the next
  // line.
  const Uuid stickerID = sticker->id;
  state_.setActiveCutPath(stickerID, remapPath(*before, placement->size, box, target));
  // The path from before the change goes along, so that the commit has both ends of the edit for
  // undo.
  state_.commitCutPathEdit(stickerID, *before, &undoManager_);
}

}  // namespace glimra
