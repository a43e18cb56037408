/*
 * Builds the sections for one placement and points them at another whenever setContext() brings a
 * new one. placementID_ is the shared link: the align and save buttons read it when clicked, while
 * the transform and image controls keep their own copy and must be told of a change. The layers
 * and cut path sections get the whole context instead. The context's rules decide which sections
 * show and what can be edited.
 */
#include "ui/inspector/single_placement_panel.h"

#include <QVBoxLayout>

#include "library/library_manager.h"
#include "state/app_state.h"
#include "state/placement_index.h"
#include "ui/inspector/align_buttons.h"
#include "ui/inspector/cut_path_section.h"
#include "ui/inspector/image_controls.h"
#include "ui/inspector/inspector_context.h"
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

SinglePlacementPanel::SinglePlacementPanel(const WindowContext& edit, InspectorLayoutStore& store,
                                           QWidget* parent)
    : QWidget(parent),
      edit_(edit),
      stack_(new ReorderingSectionStack(InspectorSectionContext::singlePlacement, store, this)),
      items_(new PlacementItemsView(edit)),
      savePackage_(new GlimButton(QStringLiteral("Save as .glim…"), GlimControlWidth::flexible(),
                                  GlimControlStyle::magenta(), false)),
      align_(new AlignButtons(AlignButtons::sheetEntries(), 13,
                              [this](AppState::AlignEdge edge) {
                                // Reads placementID_ at the click, so the buttons built once act
                                // on the placement shown now.
                                edit_.state.alignToSheet(placementID_, edge, &edit_.undoManager);
                              })),
      transform_(new TransformControls(edit, placementID_)),
      image_(new ImageControls(edit, placementID_)),
      layers_(new LayersSection(edit)),
      cutPath_(new CutPathSection(edit)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(stack_);

  const auto addSection = [&](const QString& title, InspectorSectionID id, QWidget* content) {
    auto* section = new InspectorSection(title, id, InspectorSectionContext::singlePlacement,
                                         edit_.state.defaults());
    // A section added without content stays empty, and setContext() keeps it hidden by its item
    // count.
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
  // Placement and sticker are looked up at the click, since either may have gone since the last
  // refresh; then nothing is exported. The export is handed its own copy of the sticker, and the
  // size it has on the sheet.
  connect(savePackage_, &QAbstractButton::clicked, this, [this] {
    const Placement* placement = findPlacement(edit_.state, placementID_);
    const Sticker* sticker = placement ? edit_.state.sticker(placement->stickerID) : nullptr;
    if (sticker) edit_.library.exportStickerPackage(Sticker(*sticker), placement->size);
  });

  addSection(QStringLiteral("Stickers"), InspectorSectionID::stickers, items);
  addSection(QStringLiteral("Layers"), InspectorSectionID::layers, layers_);
  addSection(QStringLiteral("Cut Path"), InspectorSectionID::cutPath, cutPath_);
  addSection(QStringLiteral("Align"), InspectorSectionID::alignToCanvas, align_);
  addSection(QStringLiteral("Transform"), InspectorSectionID::transform, transform_);
  addSection(QStringLiteral("Image"), InspectorSectionID::image, image_);
}

InspectorSection* SinglePlacementPanel::section(InspectorSectionID id) const {
  for (InspectorSection* candidate : sections_) {
    if (candidate->sectionID() == id) return candidate;
  }
  return nullptr;
}

// The order matters: the layers and cut path sections hear of every context, even an empty one,
// before the early return. The new ID must then reach the controls before their refresh(), or they
// would read the previous placement.
void SinglePlacementPanel::setContext(const InspectorContext& context) {
  // The sections end a drag on a placement that is no longer the context's.
  layers_->setContext(context);
  cutPath_->setContext(context);
  // A placement that has gone shows nothing until the pane replaces the panel.
  stack_->setVisible(context.placement.has_value());
  // placementID_ keeps the last placement's ID here, so a context that brings the same placement
  // back does not count as a change below.
  if (!context.placement) return;
  if (context.placementID != placementID_) {
    placementID_ = context.placementID;
    // Also drops values typed for the previous placement that are still waiting to land.
    transform_->setPlacementID(placementID_);
    image_->setPlacementID(placementID_);
  }
  const PlacementSectionRules& rules = context.rules;
  for (InspectorSection* section : sections_) {
    // Dereferenced without a check, as addSection() gives each of these sections an ID.
    const InspectorSectionID id = *section->sectionID();
    // A section whose content comes from elsewhere stays hidden until it has some.
    const bool filled = section->contentLayout()->count() > 0;
    section->setVisible(rules.shows(id) && filled);
  }
  section(InspectorSectionID::stickers)->setTitle(rules.itemsTitle());
  items_->refresh();
  savePackage_->setVisible(rules.stickerFound);
  // A locked layout disables the controls but still refreshes them, so they show the placement's
  // current numbers.
  transform_->setEnabled(!rules.layoutLocked);
  transform_->refresh();
  // Without a sticker there is no image to describe, so the image controls keep their old values.
  if (rules.stickerFound) image_->refresh();
}

}  // namespace glimra
