#include "ui/inspector/single_placement_panel.h"

#include <QVBoxLayout>

#include "library/library_manager.h"
#include "state/app_state.h"
#include "state/placement_index.h"
#include "ui/inspector/align_buttons.h"
#include "ui/inspector/cut_path_section.h"
#include "ui/inspector/image_controls.h"
#include "ui/inspector/inspector_section.h"
#include "ui/inspector/layers_section.h"
#include "ui/inspector/placement_items_view.h"
#include "ui/inspector/reordering_section_stack.h"
#include "ui/inspector/transform_controls.h"
#include "ui/kit/glim_button.h"
#include "ui/kit/glim_control_style.h"
#include "ui/kit/glim_control_width.h"
#include "ui/kit/symbol_image.h"

namespace glimra {

bool PlacementSectionRules::shows(InspectorSectionID id) const {
  switch (id) {
    case InspectorSectionID::layers:
    case InspectorSectionID::cutPath:
      return stickerFound && mediaCuts && !layoutLocked;
    case InspectorSectionID::image:
      return stickerFound;
    case InspectorSectionID::stickers:
    case InspectorSectionID::alignToCanvas:
    case InspectorSectionID::transform:
      return true;
    default:
      return false;
  }
}

QString PlacementSectionRules::itemsTitle() const {
  return mediaCuts ? QStringLiteral("Stickers") : QStringLiteral("Images");
}

SinglePlacementPanel::SinglePlacementPanel(AppState& state, LibraryManager& library,
                                           InspectorLayoutStore& store, const Uuid& placementID,
                                           QWidget* parent)
    : QWidget(parent),
      state_(state),
      library_(library),
      placementID_(placementID),
      stack_(new ReorderingSectionStack(InspectorSectionContext::singlePlacement, store, this)),
      items_(new PlacementItemsView(state, library)),
      savePackage_(new GlimButton(QStringLiteral("Save as .glim…"), GlimControlWidth::flexible(),
                                  GlimControlStyle::magenta(), false)),
      align_(new AlignButtons(AlignButtons::sheetEntries(), 13,
                              [this](AppState::AlignEdge edge) {
                                state_.alignToSheet(placementID_, edge, undoManager_);
                              })),
      transform_(new TransformControls(state, placementID)),
      image_(new ImageControls(state, library, placementID)),
      layers_(new LayersSection(state, library)),
      cutPath_(new CutPathSection(state, library)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(stack_);

  const auto addSection = [&](const QString& title, InspectorSectionID id, QWidget* content) {
    auto* section = new InspectorSection(title, id, InspectorSectionContext::singlePlacement,
                                         state_.defaults());
    if (content) section->contentLayout()->addWidget(content);
    sections_.push_back(section);
    stack_->addSection(section);
  };

  auto* items = new QWidget;
  auto* itemsLayout = new QVBoxLayout(items);
  itemsLayout->setContentsMargins(0, 0, 0, 0);
  itemsLayout->setSpacing(9);
  itemsLayout->addWidget(items_);
  itemsLayout->addWidget(savePackage_);
  savePackage_->setIcon(symbolIcon(QStringLiteral("square.and.arrow.up")));
  savePackage_->setIconSize(QSize(12, 12));
  connect(savePackage_, &QAbstractButton::clicked, this, [this] {
    const Placement* placement = findPlacement(state_, placementID_);
    const Sticker* sticker = placement ? state_.sticker(placement->stickerID) : nullptr;
    if (sticker) library_.exportStickerPackage(Sticker(*sticker), placement->size);
  });

  addSection(QStringLiteral("Stickers"), InspectorSectionID::stickers, items);
  addSection(QStringLiteral("Layers"), InspectorSectionID::layers, layers_);
  addSection(QStringLiteral("Cut Path"), InspectorSectionID::cutPath, cutPath_);
  addSection(QStringLiteral("Align"), InspectorSectionID::alignToCanvas, align_);
  addSection(QStringLiteral("Transform"), InspectorSectionID::transform, transform_);
  addSection(QStringLiteral("Image"), InspectorSectionID::image, image_);
  refresh();
}

void SinglePlacementPanel::setPlacementID(const Uuid& placementID) {
  if (placementID == placementID_) return;
  placementID_ = placementID;
  transform_->setPlacementID(placementID);
  image_->setPlacementID(placementID);
}

void SinglePlacementPanel::setUndoManager(UndoManager* undoManager) {
  undoManager_ = undoManager;
  items_->setUndoManager(undoManager);
  transform_->setUndoManager(undoManager);
  image_->setUndoManager(undoManager);
  layers_->setUndoManager(undoManager);
  cutPath_->setUndoManager(undoManager);
}

InspectorSection* SinglePlacementPanel::section(InspectorSectionID id) const {
  for (InspectorSection* candidate : sections_) {
    if (candidate->sectionID() == id) return candidate;
  }
  return nullptr;
}

void SinglePlacementPanel::refresh() {
  const Placement* placement = findPlacement(state_, placementID_);
  // A placement that has gone shows nothing until the pane replaces the panel.
  stack_->setVisible(placement != nullptr);
  if (!placement) return;
  const PlacementSectionRules rules{state_.sticker(placement->stickerID) != nullptr,
                                    state_.sheetSupportsCut(), state_.layoutLocked()};
  for (InspectorSection* section : sections_) {
    const InspectorSectionID id = *section->sectionID();
    // A section whose content comes from elsewhere stays hidden until it has some.
    const bool filled = section->contentLayout()->count() > 0;
    section->setVisible(rules.shows(id) && filled);
  }
  section(InspectorSectionID::stickers)->setTitle(rules.itemsTitle());
  items_->refresh();
  savePackage_->setVisible(rules.stickerFound);
  transform_->setEnabled(!rules.layoutLocked);
  transform_->refresh();
  if (rules.stickerFound) image_->refresh();
  if (rules.shows(InspectorSectionID::layers)) {
    layers_->refresh();
    cutPath_->refresh();
  }
}

}  // namespace glimra
