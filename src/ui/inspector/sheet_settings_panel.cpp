/*
 * Builds the sheet's sections once, in the constructor, and from then on only changes their
 * content, titles and visibility. The state is the single source: refresh() reads it and passes
 * the call on to the controls whose sections are shown. In the other direction, a choice in the
 * media picker goes straight to the state through applyMediaSelection(). The picker's list is
 * filled again only when its entries differ from those it was last filled with.
 */
#include "ui/inspector/sheet_settings_panel.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "state/app_state.h"
#include "ui/inspector/auto_pack_controls.h"
#include "ui/inspector/background_controls.h"
#include "ui/inspector/cut_pressure_controls.h"
#include "ui/inspector/inspector_section.h"
#include "ui/inspector/placement_items_view.h"
#include "ui/inspector/reordering_section_stack.h"
#include "ui/inspector/sheet_settings_edit.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/glim_button.h"
#include "ui/kit/glim_control_style.h"
#include "ui/kit/glim_control_width.h"
#include "ui/kit/symbol_image.h"

namespace glimra {

namespace {

QString itemsTitle(bool cuts) {
  return cuts ? QStringLiteral("Stickers") : QStringLiteral("Images");
}

}  // namespace

SheetSettingsPanel::SheetSettingsPanel(const WindowContext& edit, InspectorLayoutStore& store,
                                       QWidget* parent)
    : QWidget(parent),
      state_(edit.state),
      stack_(new ReorderingSectionStack(InspectorSectionContext::sheet, store, this)),
      mediaPicker_(new QComboBox),
      items_(new PlacementItemsView(edit)),
      background_(new BackgroundControls(edit.state)),
      cutPressure_(new CutPressureControls(edit.state)),
      autoPack_(new AutoPackControls(edit)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(stack_);

  // Content widgets are made without a parent and get one when they are added to a section's
  // layout. sections_ keeps plain pointers for section() to search.
  const auto addSection = [&](const QString& title, InspectorSectionID id, QWidget* content) {
    auto* section =
        new InspectorSection(title, id, InspectorSectionContext::sheet, state_.defaults());
    section->contentLayout()->addWidget(content);
    sections_.push_back(section);
    stack_->addSection(section);
  };

  mediaPicker_->setFont(systemFont(12, QFont::Normal));
  mediaPicker_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // QComboBox takes focus from the wheel by default; StrongFocus leaves only tabbing and clicking.
  mediaPicker_->setFocusPolicy(Qt::StrongFocus);
  // The wheel would switch the media while the pane scrolls past the picker.
  passWheelToPane(*mediaPicker_);
  // activated comes only from a choice by the user, not from setCurrentIndex(), so refreshMedia()
  // cannot write back to the state. The stored custom media are read at the time of the choice.
  connect(mediaPicker_, &QComboBox::activated, this, [this](int index) {
    const QString tag = mediaPicker_->itemData(index).toString();
    applyMediaSelection(state_, tag, CustomMediaType::stored(state_.defaults()));
  });
  addSection(QStringLiteral("Media"), InspectorSectionID::media, mediaPicker_);

  addSection(itemsTitle(true), InspectorSectionID::sheetStickers, items_);

  addSection(QStringLiteral("Background"), InspectorSectionID::background, background_);
  addSection(QStringLiteral("Cut Pressure"), InspectorSectionID::cut, cutPressure_);
  addSection(QStringLiteral("Auto-Pack Sheet"), InspectorSectionID::autoPack, autoPack_);
  // Must come last: refresh() uses the results of section() without a null check, so its sections
  // have to be in sections_ by now. It also replaces the provisional items title.
  refresh();
}

InspectorSection* SheetSettingsPanel::section(InspectorSectionID id) const {
  for (InspectorSection* candidate : sections_) {
    if (candidate->sectionID() == id) return candidate;
  }
  return nullptr;
}

QLabel* SheetSettingsPanel::emptyItemsLabel() const {
  return items_->emptyLabel();
}

GlimButton* SheetSettingsPanel::autoArrangeButton() const {
  return items_->autoArrangeButton();
}

void SheetSettingsPanel::refresh() {
  const bool cuts = state_.sheetSupportsCut();
  const bool locked = state_.layoutLocked();
  refreshMedia();

  section(InspectorSectionID::sheetStickers)->setTitle(itemsTitle(cuts));
  items_->refresh();

  background_->refresh();
  section(InspectorSectionID::cut)->setVisible(cuts);
  // A hidden section's controls may hold old values; the refresh that shows the section again also
  // brings them up to date.
  if (cuts) cutPressure_->refresh();
  section(InspectorSectionID::autoPack)->setVisible(!locked);
  if (!locked) autoPack_->refresh();
}

void SheetSettingsPanel::refreshMedia() {
  const SheetSettings& settings = state_.sheetSettings();
  std::vector<MediaPickerEntry> entries =
      mediaPickerEntries(settings, CustomMediaType::stored(state_.defaults()));
  if (entries != mediaEntries_) {
    const QSignalBlocker block(mediaPicker_);
    mediaPicker_->clear();
    for (const MediaPickerEntry& entry : entries) {
      // Separators take up indexes of their own, so a picker index is not an index into
      // mediaEntries_. Choices are therefore matched by tag.
      if (entry.dividerBefore) mediaPicker_->insertSeparator(mediaPicker_->count());
      mediaPicker_->addItem(entry.label, entry.tag);
    }
    mediaEntries_ = std::move(entries);
  }
  const QSignalBlocker block(mediaPicker_);
  // Runs even when the entries are unchanged, as the selection may have moved. A tag not in the
  // list gives -1 from findData(), which leaves the picker with nothing selected.
  mediaPicker_->setCurrentIndex(mediaPicker_->findData(mediaSelectionTag(settings)));
}

}  // namespace glimra
