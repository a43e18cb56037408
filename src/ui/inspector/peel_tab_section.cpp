/*
 * Edits the radius and the sideways offset of one placement's peel tab through two sliders. It
 * keeps a copy of the placement to know which one it shows, but looks values up in the state by ID
 * before reading or writing them. A size drag collects its value here and writes once at the end,
 * while a position drag writes at each step and registers its undo at the end. Pending drags are
 * finished before the placement is switched or the section destroyed.
 */
#include "ui/inspector/peel_tab_section.h"

#include <QVBoxLayout>

#include "platform/undo_manager.h"
#include "state/app_state.h"
#include "state/placement_index.h"
#include "ui/inspector/cut_path_rules.h"
#include "ui/inspector/inspector_row.h"
#include "ui/kit/inspector_slider.h"

namespace glimra {

PeelTabSection::PeelTabSection(const WindowContext& edit, QWidget* parent)
    : QWidget(parent),
      state_(edit.state),
      undoManager_(edit.undoManager),
      size_(new InspectorSlider(PeelTab{}.radiusMM, {PeelTab::kMinRadiusMM, PeelTab::kMaxRadiusMM},
                                QStringLiteral("mm"), QStringLiteral("%.1f"), Color::cmyMagenta())),
      position_(
          new InspectorSlider(0, {-PeelTab::kMaxLateralOffsetMM, PeelTab::kMaxLateralOffsetMM},
                              QStringLiteral("mm"), QStringLiteral("%.1f"), Color::cmyMagenta())) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  layout->addWidget(new InspectorRow(QStringLiteral("Tab Size"), 58, size_, this));
  layout->addWidget(new InspectorRow(QStringLiteral("Tab Position"), 58, position_, this));

  connect(size_, &InspectorSlider::valueEdited, this, &PeelTabSection::writeSize);
  connect(size_, &InspectorSlider::editingChanged, this,
          [this](bool begins) { begins ? beginSizeDrag() : endSizeDrag(); });
  connect(position_, &InspectorSlider::valueEdited, this, &PeelTabSection::writePosition);
  connect(position_, &InspectorSlider::editingChanged, this,
          [this](bool begins) { begins ? beginPositionDrag() : endPositionDrag(); });
  // Stays hidden until setPlacement brings a placement whose tab is enabled.
  setVisible(false);
}

PeelTabSection::~PeelTabSection() {
  // Going away mid-drag still leaves the drag's one step.
  endSizeDrag();
  endPositionDrag();
}

void PeelTabSection::setPlacement(const std::optional<Placement>& placement) {
  // Drags have to end while placement_ still names the old placement, since their writes find
  // their target through it. With no drag running, both calls return at once.
  const bool other = !placement || !placement_ || placement->id != placement_->id;
  if (other) {
    endSizeDrag();
    endPositionDrag();
  }
  placement_ = placement;
  const bool shown = placement_ && placement_->peelTab && placement_->peelTab->enabled;
  setVisible(shown);
  if (shown) showValues();
}

const Placement* PeelTabSection::stored() const {
  return placement_ ? findPlacement(state_, placement_->id) : nullptr;
}

double PeelTabSection::currentRadius() const {
  const Placement* placement = stored();
  // Without a stored placement or tab, the radius falls back to the model's default, the same
  // value the size slider is created with.
  return placement && placement->peelTab ? placement->peelTab->radiusMM : PeelTab{}.radiusMM;
}

double PeelTabSection::currentOffset() const {
  const Placement* placement = stored();
  return placement && placement->peelTab ? placement->peelTab->lateralOffsetMM : 0;
}

void PeelTabSection::write(const PeelTab& tab, UndoManager* undoManager) {
  // A placement that has gone takes nothing; the tab stays on the layer it sits on.
  if (const Placement* placement = stored()) {
    state_.setPeelTab(placement->id, tab, placement->peelTabLayerID, undoManager);
  }
}

void PeelTabSection::showValues() {
  // During a size drag the live value wins, so a refresh does not pull the slider back to the
  // older stored size.
  size_->setValue(liveRadiusMM_.value_or(currentRadius()));
  position_->setValue(currentOffset());
}

void PeelTabSection::writeSize(double radiusMM) {
  if (radiusDragStart_) {
    // The document keeps the old size until the drag ends.
    liveRadiusMM_ = radiusMM;
    return;
  }
  liveRadiusMM_.reset();
  write(enabledPeelTab(radiusMM, currentOffset()), nullptr);
}

void PeelTabSection::beginSizeDrag() {
  radiusDragStart_ = currentRadius();
  // Starting from the stored radius gives the end of the drag a value even if no edit arrives in
  // between.
  liveRadiusMM_ = radiusDragStart_;
}

void PeelTabSection::endSizeDrag() {
  if (!radiusDragStart_ || !liveRadiusMM_) return;
  radiusDragStart_.reset();
  // The drag state is cleared before the write, so if the write leads back into this section, a
  // second end does nothing and the slider shows the stored size.
  const double radius = *std::exchange(liveRadiusMM_, std::nullopt);
  // The document still holds the size of the drag's start, so the state's own undo step
  // takes the whole drag back.
  write(enabledPeelTab(radius, currentOffset()), &undoManager_);
}

void PeelTabSection::writePosition(double offsetMM) {
  // No undo manager is passed, as a drag sends many of these writes; endPositionDrag registers the
  // single step.
  write(enabledPeelTab(currentRadius(), offsetMM), nullptr);
}

void PeelTabSection::beginPositionDrag() {
  offsetDragStart_ = currentOffset();
}

void PeelTabSection::endPositionDrag() {
  if (!offsetDragStart_) return;
  const double start = *std::exchange(offsetDragStart_, std::nullopt);
  UndoManager* undoManager = &undoManager_;
  const Placement* placement = stored();
  // A drag that comes back to its starting offset adds no undo step.
  if (!placement || start == currentOffset()) return;
  // The live moves registered nothing; one step takes the tab back to where the drag began,
  // and that undo registers the redo.
  const Uuid id = placement->id;
  const std::optional<Uuid> layerID = placement->peelTabLayerID;
  // Only the offset goes back: for a drag from 2 to 5 mm the step restores 2 with the radius
  // stored now. The closure holds values and the undo manager's pointer, not this widget, so it
  // still works after the section is gone.
  const PeelTab back = enabledPeelTab(currentRadius(), start);
  registerGuardedUndo(state_, undoManager, QStringLiteral("Peel Tab"),
                      [id, back, layerID, undoManager](AppState& state) {
                        state.setPeelTab(id, back, layerID, undoManager);
                      });
}

}  // namespace glimra
