/*
 * Lets the user scale, reset or replace the image of one placement, which is held by id and looked
 * up in the state when needed. A scale edit runs in three steps: the start remembers the current
 * scale, each value goes straight into the state without undo, and the end registers one undo step
 * for the whole run. The remembered start doubles as the sign that an edit is under way, which
 * refresh() and setPlacementID() both check. refresh() brings the controls in line with the state
 * and is left to the owner after construction.
 */
#include "ui/inspector/image_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "library/library_manager.h"
#include "platform/undo_manager.h"
#include "state/app_state.h"
#include "state/placement_index.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/glim_button.h"
#include "ui/kit/glim_control_style.h"
#include "ui/kit/glim_control_width.h"
#include "ui/kit/glim_slider.h"
#include "ui/kit/symbol_image.h"

namespace glimra {

// Scale 1 is the full 100%, so the slider's range of 0.25 to 4 reads as 25% to 400%.
QString imageScaleText(double scale) {
  return QString::asprintf("%.0f%%", scale * 100);
}

ImageControls::ImageControls(const WindowContext& edit, const Uuid& placementID, QWidget* parent)
    : QWidget(parent),
      state_(edit.state),
      library_(edit.library),
      undoManager_(edit.undoManager),
      placementID_(placementID),
      // The platform's slider: a Tab stop whose keys move it, each run of keys one edit as a
      // drag is, between its start and end.
      slider_(new GlimSlider(1, ValueRange{0.25, 4.0}, QStringLiteral("Scale"), imageScaleText(1),
                             GlimControlWidth::flexible(), GlimControlStyle::magenta(), true)),
      reset_(new GlimButton(QString(), GlimControlWidth::fixed(34), GlimControlStyle::magenta(),
                            false)),
      replace_(new GlimButton(QStringLiteral("Replace Image…"), GlimControlWidth::flexible(),
                              GlimControlStyle::magenta(), false)),
      hint_(new QLabel) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* scaleRow = new QHBoxLayout;
  scaleRow->setSpacing(8);
  scaleRow->addWidget(slider_, 1);
  scaleRow->addWidget(reset_);
  layout->addLayout(scaleRow);
  layout->addWidget(replace_);
  layout->addWidget(hint_);

  reset_->setIcon(symbolIcon(QStringLiteral("arrow.counterclockwise")));
  reset_->setToolTip(QStringLiteral("Reset image position and scale"));
  replace_->setIcon(symbolIcon(QStringLiteral("photo.on.rectangle")));
  hint_->setFont(systemFont(10, QFont::Normal));
  hint_->setForegroundRole(QPalette::PlaceholderText);
  hint_->setWordWrap(true);

  // The start must arrive before the values: endScaleDrag() without a remembered scale registers
  // nothing to undo.
  connect(slider_, &GlimSlider::editingChanged, this, [this](bool editing) {
    if (editing) {
      beginScaleDrag();
    } else {
      endScaleDrag();
    }
  });
  connect(slider_, &GlimSlider::valueEdited, this, &ImageControls::dragScale);
  connect(reset_, &QAbstractButton::clicked, this,
          [this] { state_.resetImageScale(placementID_, &undoManager_); });
  connect(replace_, &QAbstractButton::clicked, this, [this] {
    // The sticker is looked up at the click, since the placement may be gone or changed by then;
    // without a placement the click does nothing.
    if (const Placement* placement = findPlacement(state_, placementID_)) {
      library_.replaceImage(placement->stickerID, placementID_, &undoManager_);
    }
  });
  refresh();
}

// An edit under way is split at the change: it ends while the old id is still set, so its undo
// step belongs to the old placement, and begins again with the new placement's own scale as its
// start.
void ImageControls::setPlacementID(const Uuid& placementID) {
  if (placementID == placementID_) return;
  const bool dragging = rasterScaleEditStart_.has_value();
  if (dragging) endScaleDrag();
  placementID_ = placementID;
  if (dragging) beginScaleDrag();
}

// A placement that no longer exists counts as scale 1, so callers need no check of their own.
double ImageControls::currentScale() const {
  const Placement* placement = findPlacement(state_, placementID_);
  return placement ? placement->rasterScale : 1;
}

void ImageControls::refresh() {
  const double scale = currentScale();
  // During an edit the slider belongs to the user's hand and is not moved from here; the
  // percentage beside it still follows the state.
  if (!rasterScaleEditStart_) slider_->setValue(scale);
  slider_->setTrailingText(imageScaleText(scale));
  hint_->setText(state_.layoutLocked()
                     ? QStringLiteral("Drag the image on the canvas to reposition; double-click "
                                      "to swap it.")
                     : QStringLiteral("Adjust scale to fit the artwork in the frame."));
}

void ImageControls::beginScaleDrag() {
  rasterScaleEditStart_ = currentScale();
}

// The null undo manager keeps the many values of one drag out of the undo history. The text is
// read back from the state, so it shows the scale in force there rather than the value asked for.
void ImageControls::dragScale(double scale) {
  state_.scaleImage(placementID_, scale, nullptr);
  slider_->setTrailingText(imageScaleText(currentScale()));
}

// A drag from 1 through 1.2 to 1.5 leaves one step that returns to 1. An edit that ends where it
// began leaves none.
void ImageControls::endScaleDrag() {
  if (!rasterScaleEditStart_) return;
  const double start = *rasterScaleEditStart_;
  // Cleared before the early return below, so that refresh() may move the slider again even when
  // nothing changed.
  rasterScaleEditStart_.reset();
  if (start == currentScale()) return;
  // The live values went in without undo; the drag as a whole goes back to where it began,
  // and that undo registers the redo.
  QPointer<AppState> state(&state_);
  UndoManager* undoManager = &undoManager_;
  const Uuid id = placementID_;
  // The action captures the id and the start by value and not these controls, so it works after
  // they are gone or show another placement. The guarded pointer turns it into a no-op once the
  // state is destroyed.
  undoManager_.registerUndo([state, undoManager, id, start] {
    if (state) state->scaleImage(id, start, undoManager);
  });
  undoManager_.setActionName(QStringLiteral("Scale Image"));
}

}  // namespace glimra
