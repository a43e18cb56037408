/*
 * Wires two pack buttons, three sliders and a toggle to the app state and stacks them in a column.
 * A click or an edit writes straight to the state through packSheet or editSheetSettings, and
 * refresh() carries the state back into the widgets. The handlers do not call refresh()
 * themselves, so it has to run after a state change for labels, enabled flags and values to
 * follow. Lengths are stored in millimetres; the max size row shows inches and converts in both
 * directions.
 */
#include "ui/inspector/auto_pack_controls.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "model/sheet_units.h"
#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "ui/inspector/inspector_row.h"
#include "ui/inspector/pack_button.h"
#include "ui/inspector/reset_button.h"
#include "ui/inspector/sheet_settings_edit.h"
#include "ui/inspector/sheet_slider_row.h"
#include "ui/kit/glim_control_style.h"
#include "ui/kit/glim_control_width.h"
#include "ui/kit/glim_toggle.h"
#include "ui/kit/inspector_slider.h"

namespace glimra {

namespace {

// The slider rows share one colour and differ in label, range, unit and number format.
SheetSliderRow* makeRow(const QString& label, ValueRange range, const QString& unit,
                        const QString& format, QWidget* parent) {
  return new SheetSliderRow({label, range, unit, format, Color::cmyCyan(), QString()}, parent);
}

}  // namespace

AutoPackControls::AutoPackControls(const WindowContext& edit, QWidget* parent)
    : QWidget(parent),
      state_(edit.state),
      undoManager_(edit.undoManager),
      pack_(new PackButton(true, QStringLiteral("rectangle.3.group"),
                           QStringLiteral("Auto-Pack Sheet"), this)),
      shuffle_(
          new PackButton(false, QStringLiteral("shuffle"), QStringLiteral("Shuffle Pack"), this)),
      gap_(makeRow(QStringLiteral("Sticker gap"), {0, 10}, QStringLiteral("mm"),
                   QStringLiteral("%.1f"), this)),
      margin_(makeRow(QStringLiteral("Left margin"), {0, 15}, QStringLiteral("mm"),
                      QStringLiteral("%.1f"), this)),
      maxSize_(makeRow(QStringLiteral("Max size"), {0.25, 3.5}, QStringLiteral("in"),
                       QStringLiteral("%.2f"), this)),
      rotation_(new GlimToggle(true, std::nullopt, std::nullopt, GlimControlWidth::fixed(44),
                               GlimControlStyle::green(), true)),
      rotationReset_(new ResetButton) {
  shuffle_->setToolTip(QStringLiteral("Clear the sheet and pack a random set from the library"));
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addWidget(pack_, 1);
  buttons->addWidget(shuffle_, 1);

  auto* toggleBox = new QWidget;
  auto* toggleLayout = new QHBoxLayout(toggleBox);
  toggleLayout->setContentsMargins(0, 0, 0, 0);
  // The toggle was created without a parent; adding it to a layout already installed on toggleBox
  // makes toggleBox its owner.
  toggleLayout->addWidget(rotation_);
  toggleLayout->addStretch(1);
  auto* rotationRow = new InspectorRow(QStringLiteral("Rotation"), 70, toggleBox, this);
  rotationRow->rowLayout()->addWidget(rotationReset_);
  rotationReset_->setParent(rotationRow);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(9);
  layout->addLayout(buttons);
  layout->addWidget(gap_);
  layout->addWidget(margin_);
  layout->addWidget(maxSize_);
  layout->addWidget(rotationRow);

  // Both buttons make the same call, and the flag tells a shuffle from a plain pack. They hand
  // over the undo manager, which the settings edits below do not.
  connect(pack_, &QAbstractButton::clicked, this,
          [this] { state_.packSheet(false, &undoManager_); });
  connect(shuffle_, &QAbstractButton::clicked, this,
          [this] { state_.packSheet(true, &undoManager_); });

  connect(gap_->slider(), &InspectorSlider::valueEdited, this, [this](double v) {
    editSheetSettings(state_, [&](SheetSettings& s) { s.stickerGapMM = v; });
  });
  connect(margin_->slider(), &InspectorSlider::valueEdited, this, [this](double v) {
    editSheetSettings(state_, [&](SheetSettings& s) { s.leftMarginMM = v; });
  });
  connect(maxSize_->slider(), &InspectorSlider::valueEdited, this, [this](double inches) {
    editSheetSettings(state_, [&](SheetSettings& s) {
      // The slider gives inches and the setting holds millimetres, so 0.25 in is stored as 6.35
      // mm. The floor at zero keeps a negative length out of the settings.
      s.packMaxStickerSizeMM = std::max(inches * kMMPerInch, 0.0);
    });
  });
  connect(rotation_, &GlimToggle::isOnEdited, this, [this](bool on) {
    editSheetSettings(state_, [&](SheetSettings& s) { s.packAllowsRotation = on; });
  });

  // Capturing this reference by reference binds the handlers to the UserDefaults object and not to
  // the local name, so they work after the constructor returns for as long as that object lives.
  // They read it on the click, so a reset follows the default stored at that moment and uses the
  // literal when none is stored.
  UserDefaults& defaults = state_.defaults();
  connect(gap_->resetButton(), &QAbstractButton::clicked, this, [this, &defaults] {
    const double value = defaults.number("defaultStickerGapMM").value_or(2);
    editSheetSettings(state_, [&](SheetSettings& s) { s.stickerGapMM = value; });
  });
  connect(margin_->resetButton(), &QAbstractButton::clicked, this, [this, &defaults] {
    const double value = defaults.number("defaultLeftMarginMM").value_or(2);
    editSheetSettings(state_, [&](SheetSettings& s) { s.leftMarginMM = value; });
  });
  connect(maxSize_->resetButton(), &QAbstractButton::clicked, this, [this, &defaults] {
    // This default is already in millimetres and goes in unconverted; the fallback of 45 shows as
    // about 1.77 in.
    const double value = defaults.number("defaultPackMaxStickerSizeMM").value_or(45);
    editSheetSettings(state_, [&](SheetSettings& s) { s.packMaxStickerSizeMM = value; });
  });
  connect(rotationReset_, &QAbstractButton::clicked, this, [this, &defaults] {
    const bool value = defaults.boolean("defaultPackAllowsRotation").value_or(true);
    editSheetSettings(state_, [&](SheetSettings& s) { s.packAllowsRotation = value; });
  });
  // Comes last because it fills the widgets built above.
  refresh();
}

void AutoPackControls::refresh() {
  const SheetSettings& settings = state_.sheetSettings();
  // With an empty library there is nothing to pack, so both buttons are disabled.
  const bool hasGroups = !state_.library().empty();
  pack_->setEnabled(hasGroups);
  shuffle_->setEnabled(hasGroups);
  pack_->setText(state_.hasUnpackedStickersRemaining() ? QStringLiteral("Pack Next")
                                                       : QStringLiteral("Auto-Pack Sheet"));
  pack_->setToolTip(
      state_.sheetSupportsCut()
          ? QStringLiteral("Clear the sheet and pack the next stickers from the library")
          : QStringLiteral("Clear the sheet and pack the next images from the library"));
  gap_->showValue(settings.stickerGapMM);
  margin_->showValue(settings.leftMarginMM);
  maxSize_->showValue(settings.packMaxStickerSizeMM / kMMPerInch);
  // The toggle is set just when it differs, so a refresh without a change leaves it alone.
  if (rotation_->isOn() != settings.packAllowsRotation) {
    rotation_->setIsOn(settings.packAllowsRotation);
  }
}

}  // namespace glimra
