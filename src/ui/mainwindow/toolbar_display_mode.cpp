/*
 * Keeps one label setting in step between memory, the stored defaults and an attached toolbar. A
 * change may start at any of the three; each route updates the value, announces it and passes it
 * to the places that lack it. The applying flag and the equality checks stop a change from coming
 * back as a new one.
 */
#include "ui/mainwindow/toolbar_display_mode.h"

#include "platform/user_defaults.h"

namespace glimra {

Qt::ToolButtonStyle toolbarStyleFor(bool showsLabels) {
  return showsLabels ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
}

bool showsLabelsFor(Qt::ToolButtonStyle style) {
  // Several styles mean true but only one is set for true, so converting a style to the setting
  // and back may not return the same style.
  return style == Qt::ToolButtonTextBesideIcon || style == Qt::ToolButtonTextUnderIcon ||
         style == Qt::ToolButtonTextOnly;
}

ToolbarDisplayMode::ToolbarDisplayMode(UserDefaults& defaults, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      showsLabels_(defaults.boolean(toolbarShowsLabelsKey).value_or(false)) {
  // The settings window writes the stored value (its switch, its "Reset to defaults"); the
  // toolbar and everything that reads the mode follow it at once.
  connect(&defaults_, &UserDefaults::changed, this, [this](const QString& key) {
    if (key == QLatin1String(toolbarShowsLabelsKey)) followStoredValue();
  });
}

void ToolbarDisplayMode::followStoredValue() {
  // Our own writes store the value just published, so they come back equal and stop here.
  const bool stored = defaults_.boolean(toolbarShowsLabelsKey).value_or(false);
  if (stored == showsLabels_ || isApplying_) return;
  // The value is set before the signal, so listeners that read the mode see the new one. Nothing
  // is written back, as the store already holds it.
  showsLabels_ = stored;
  emit showsLabelsChanged(stored);
  applyToToolbar(stored);
}

ToolbarDisplayMode::~ToolbarDisplayMode() {
  QObject::disconnect(observation_);
}

void ToolbarDisplayMode::attach(QToolBar* toolbar) {
  if (toolbar == nullptr || toolbar == toolbar_) return;
  // The pointer is set first because applying the style goes through it. On a first attach the old
  // connection is empty and disconnecting does nothing.
  toolbar_ = toolbar;
  applyToToolbar(showsLabels_);
  QObject::disconnect(observation_);
  observation_ = connect(toolbar, &QToolBar::toolButtonStyleChanged, this,
                         &ToolbarDisplayMode::toolbarDisplayModeChanged);
}

void ToolbarDisplayMode::setShowsLabels(bool value) {
  if (value == showsLabels_) return;
  if (!toolbar_) {
    assignShowsLabels(value);
    return;
  }
  // The toolbar announces its new style during the call below; the flag makes that handler return
  // and keeps the value from being applied twice.
  isApplying_ = true;
  toolbar_->setToolButtonStyle(toolbarStyleFor(value));
  assignShowsLabels(value);
  isApplying_ = false;
}

void ToolbarDisplayMode::assignShowsLabels(bool value) {
  // Publishing comes first so that the store's change notice finds the value already equal. There
  // is no equality check here, so assigning the current value still signals and stores.
  publish(value);
  persistAndApply();
}

void ToolbarDisplayMode::publish(bool value) {
  showsLabels_ = value;
  emit showsLabelsChanged(value);
}

void ToolbarDisplayMode::persistAndApply() {
  defaults_.setBool(toolbarShowsLabelsKey, showsLabels_);
  if (isApplying_ || !toolbar_) return;
  applyToToolbar(showsLabels_);
}

void ToolbarDisplayMode::toolbarDisplayModeChanged(Qt::ToolButtonStyle style) {
  if (isApplying_) return;
  const bool value = showsLabelsFor(style);
  if (value == showsLabels_) return;
  // With the flag up the setting is stored but no style is sent back, so text under the icons
  // stays as chosen instead of becoming text beside them.
  isApplying_ = true;
  assignShowsLabels(value);
  isApplying_ = false;
}

void ToolbarDisplayMode::applyToToolbar(bool value) {
  if (!toolbar_) return;
  isApplying_ = true;
  toolbar_->setToolButtonStyle(toolbarStyleFor(value));
  // The flag is cleared, not restored, which is why persistAndApply and followStoredValue test it
  // before coming here.
  isApplying_ = false;
}

}  // namespace glimra
