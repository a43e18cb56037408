/*
 * Lays out a modal form for one custom media type and hands the result out through the saved
 * signal. The fields themselves hold the state: mediaType(), canSave() and showsCutWarning() read
 * the widgets afresh at every call. Edits of the name, the size or the cut toggle run update(),
 * which sets the Save button and the warning to match. Cancel closes the sheet without emitting
 * anything.
 */
#include "ui/settings/add_custom_media_type_sheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/kit/fitted_text.h"
#include "ui/kit/glim_slider.h"
#include "ui/kit/glim_toggle.h"
#include "ui/kit/symbol_image.h"
#include "ui/settings/settings_controls.h"

namespace glimra {

AddCustomMediaTypeSheet::AddCustomMediaTypeSheet(QWidget* parent)
    : QDialog(parent),
      name_(new QLineEdit(this)),
      size_(new QComboBox(this)),
      supportsCut_(makeSettingsToggle(true, true, this)),
      warning_(new QWidget(this)),
      kiss_(makeSettingsSlider(42, 1, 100, Color::cmyMagenta(), 220, this)),
      perf_(makeSettingsSlider(53, 1, 100, Color::signalGreen(), 220, this)),
      save_(makeProminentButton(QStringLiteral("Save"), QString(), this)) {
  setWindowTitle(QStringLiteral("New Custom Media Type"));
  setModal(true);
  setFixedWidth(560);

  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(24, 24, 24, 24);
  stack->setSpacing(0);
  QLabel* title = makeLabel(QStringLiteral("New Custom Media Type"),
                            systemFont(15, QFont::DemiBold), Color::primary(0.85), false, this);
  title->setContentsMargins(0, 0, 0, 12);
  stack->addWidget(title);

  name_->setPlaceholderText(QStringLiteral("My Media"));
  name_->setMinimumWidth(240);
  name_->setMaximumWidth(280);
  // The item data holds the sheet height in inches. mediaType() and showsCutWarning() read that
  // number and not the label, so a new size needs its height here as well as its text.
  size_->addItem(QStringLiteral("4 x 6 in"), 6.0);
  size_->addItem(QStringLiteral("4 x 7 in"), 7.0);
  size_->setCurrentIndex(1);
  size_->setFixedWidth(120);

  // The row lives in its own widget, so that update() can show or hide symbol and text together
  // with one call.
  auto* warningRow = new QHBoxLayout(warning_);
  warningRow->setContentsMargins(16, 8, 16, 8);
  warningRow->setSpacing(6);
  warningRow->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 12,
                                       Color::fixedRgb(255, 204, 0), warning_));
  warningRow->addWidget(
      makeLabel(
          QStringLiteral("Print+cut on 4x6 is not currently working - cut jobs require 4x7 media."),
          systemFont(12, QFont::Normal), Color::primary(0.55), true, warning_),
      1);

  stack->addWidget(new SetRow(QStringLiteral("Name"), QStringLiteral("Display name for the picker"),
                              std::nullopt, name_, this));
  stack->addWidget(
      new SetRow(QStringLiteral("Size"), QStringLiteral("Sheet size"), std::nullopt, size_, this));
  stack->addWidget(new SetRow(QStringLiteral("Supports cut"),
                              QStringLiteral("Off = print only (no kiss/perf cuts)"), std::nullopt,
                              supportsCut_, this));
  stack->addWidget(warning_);
  stack->addWidget(new SetRow(QStringLiteral("Kiss pressure"),
                              QStringLiteral("Default pressure for kiss-cuts"), std::nullopt, kiss_,
                              this));
  stack->addWidget(new SetRow(QStringLiteral("Perf pressure"),
                              QStringLiteral("Default pressure for perf-cuts"), std::nullopt, perf_,
                              this));

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 16, 0, 0);
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addWidget(cancel);
  buttons->addWidget(save_);
  stack->addLayout(buttons);

  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, [this] {
    // The name is tested again here, so a blank one is not saved even if the button's enabled
    // state has not kept up.
    if (!canSave()) return;
    // The signal goes out before accept(), so directly connected receivers run while the sheet is
    // still open.
    emit saved(mediaType());
    accept();
  });
  connect(name_, &QLineEdit::textChanged, this, &AddCustomMediaTypeSheet::update);
  connect(size_, &QComboBox::currentIndexChanged, this, &AddCustomMediaTypeSheet::update);
  connect(supportsCut_, &GlimToggle::isOnEdited, this, &AddCustomMediaTypeSheet::update);
  // The values set above came before the connections, so this call brings the Save button and the
  // warning into their first state: an empty name disables Save, and 4 x 7 in hides the warning.
  update();
}

CustomMediaType AddCustomMediaTypeSheet::mediaType() const {
  CustomMediaType media;
  media.name = name_->text().trimmed().toStdString();
  media.widthInches = 4;
  media.heightInches = size_->currentData().toDouble();
  media.supportsCut = supportsCut_->isOn();
  media.defaultKissPressure = kiss_->value();
  media.defaultPerfPressure = perf_->value();
  return media;
}

bool AddCustomMediaTypeSheet::canSave() const {
  return !name_->text().trimmed().isEmpty();
}

bool AddCustomMediaTypeSheet::showsCutWarning() const {
  // Exact comparison works because 6.0 is the very literal stored as item data, with no arithmetic
  // in between.
  return size_->currentData().toDouble() == 6.0 && supportsCut_->isOn();
}

// This hides QWidget::update(), so an unqualified update() in this class refreshes the controls'
// states and is not a repaint request.
void AddCustomMediaTypeSheet::update() {
  save_->setEnabled(canSave());
  warning_->setVisible(showsCutWarning());
}

}  // namespace glimra
