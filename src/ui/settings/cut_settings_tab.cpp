/*
 * Builds the settings page for cutting defaults and keeps its controls in step with the user
 * defaults. The constructor lays out the controls and connects them, so an edit writes its key at
 * once. In the other direction, the changed signal of the defaults marks refresh_, whose callback
 * is refresh(), and that reads the keys back into the controls. The two pressure sliders also
 * report the start and end of a drag to a guard, which compares the stored pressures and may write
 * the old one back. The stored defaults are therefore the only state that the controls, the guards
 * and the reset button share.
 */
#include "ui/settings/cut_settings_tab.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "state/display_texts.h"
#include "ui/kit/glim_control_style.h"
#include "ui/kit/glim_control_width.h"
#include "ui/kit/glim_picker.h"
#include "ui/kit/glim_slider.h"
#include "ui/kit/glim_toggle.h"
#include "ui/kit/native_slider.h"
#include "ui/kit/refresh_once.h"
#include "ui/settings/cut_settings.h"
#include "ui/settings/default_knife_pressure_guard.h"
#include "ui/settings/general_settings.h"
#include "ui/settings/number_field_text.h"
#include "ui/settings/settings_controls.h"

namespace glimra {

namespace {

// The slider may expose a custom track, a native slider or neither, so both pointers are checked
// before use. A press on either one counts as a drag.
bool isDragging(const GlimSlider* slider) {
  return (slider->track() && slider->track()->isDragging()) ||
         (slider->nativeSlider() && slider->nativeSlider()->isSliderDown());
}

// A slider being dragged is left under the user's hand.
void showPressure(GlimSlider* slider, SetRow* row, double pressure) {
  // During a drag, valueEdited already updates both texts, so the value, the trailing text and the
  // sub-label are all skipped together. Without this return, a refresh set off in mid-drag could
  // move the slider away from the pointer.
  if (isDragging(slider)) return;
  slider->setValue(pressure);
  slider->setTrailingText(numberFieldText(pressure, 0));
  row->subLabel()->setText(knifePressureLabel(pressure));
}

}  // namespace

// Members are initialised in the order the header declares them. Each slider is declared ahead of
// its row because the row's constructor receives the slider pointer. The constants given here are
// only starting values, since refresh() at the end of the body replaces them with what is stored.
CutSettingsTab::CutSettingsTab(AppState& state, QWidget* parent)
    : QWidget(parent),
      state_(state),
      refresh_(new RefreshOnce([this] { refresh(); }, this)),
      kissGuard_(std::make_unique<DefaultKnifePressureGuard>(
          state, std::string(kDefaultKissCutPressureKey), kDefaultKissCutPressure)),
      perfGuard_(std::make_unique<DefaultKnifePressureGuard>(
          state, std::string(kDefaultPerfCutPressureKey), kDefaultPerfCutPressure)),
      cutType_(new GlimPicker(
          false, {QVariant(false), QVariant(true)}, std::nullopt, std::nullopt,
          GlimControlWidth::fixed(180), GlimControlStyle::magenta(),
          [](const QVariant&) { return Color::cmyMagenta(); },
          [](const QVariant& option, bool) {
            // The picker's options are plain booleans that match the stored flag: false is a
            // kiss-cut and true a perf-cut.
            return option.toBool() ? QStringLiteral("Perf-cut") : QStringLiteral("Kiss-cut");
          })),
      peelTab_(makeSettingsToggle(false)),
      singleOutline_(makeSettingsToggle(false)),
      margin_(new NumField(QStringLiteral("mm"), 88, 2, -10.0, 10.0)),
      kiss_(makeSettingsSlider(kDefaultKissCutPressure, 1, 100, Color::cmyMagenta(), 260)),
      kissRow_(new SetRow(QStringLiteral("Knife pressure"),
                          knifePressureLabel(kDefaultKissCutPressure), std::nullopt, kiss_)),
      perf_(makeSettingsSlider(kDefaultPerfCutPressure, 1, 100, Color::signalGreen(), 260)),
      perfRow_(new SetRow(QStringLiteral("Knife pressure"),
                          knifePressureLabel(kDefaultPerfCutPressure), std::nullopt, perf_)),
      dashLength_(new NumField(QStringLiteral("mm"), 88, 2, std::nullopt, std::nullopt)),
      dashSpacing_(new NumField(QStringLiteral("mm"), 88, 2, std::nullopt, std::nullopt)),
      reset_(new QPushButton(QStringLiteral("Reset cut defaults"))) {
  // The sections go into a content widget of their own, which is later wrapped in a scroll page.
  // The tab's own layout holds nothing but that page.
  auto* content = new QWidget;
  auto* stack = new QVBoxLayout(content);
  stack->setSpacing(0);
  stack->addWidget(makeTabHeader(
      QStringLiteral("CUT"), QStringLiteral("Blade defaults"),
      QStringLiteral("Seeds new sheets. Per-sticker cut type lives in the inspector."), 8));
  stack->addWidget(
      new SettingsSection(QStringLiteral("New sticker defaults"), QStringLiteral("sparkles")));
  stack->addWidget(makeTwoColumnGrid({
      new CompactField(QStringLiteral("Cut type"),
                       QStringLiteral("Cut type for newly added stickers"), cutType_),
      new ToggleCompactField(QStringLiteral("Peel tab"),
                             QStringLiteral("Add a peel tab to new perf-cut stickers"), peelTab_),
      new ToggleCompactField(QStringLiteral("Single outline"),
                             QStringLiteral("Wrap multi-object stickers in one outline"),
                             singleOutline_),
      new CompactField(QStringLiteral("Auto-trace margin"),
                       QStringLiteral("Outward (positive) or inset (negative) from sticker edge"),
                       margin_),
  }));
  stack->addWidget(new SettingsSection(QStringLiteral("Kiss-cut"), QStringLiteral("scissors")));
  stack->addWidget(kissRow_);
  stack->addSpacing(32);
  stack->addWidget(
      new SettingsSection(QStringLiteral("Perf-cut"), QStringLiteral("scissors.badge.ellipsis")));
  stack->addWidget(perfRow_);
  stack->addWidget(makeTwoColumnGrid({
      new CompactField(QStringLiteral("Dash length"),
                       QStringLiteral("Dash length: how long each cut segment of the perforated "
                                      "outline is."),
                       dashLength_),
      new CompactField(QStringLiteral("Dash spacing"),
                       QStringLiteral("Dash space: the gap (uncut bridge) between cut segments. "
                                      "Larger holds the sticker more firmly; smaller separates "
                                      "easier."),
                       dashSpacing_),
  }));
  stack->addSpacing(24);
  stack->addWidget(makeResetBar(reset_));
  stack->addStretch(1);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(makeScrollPage(content, 48, 20));

  // The connections below capture this reference rather than a copy, so the object behind
  // state_.defaults() must live as long as they do.
  UserDefaults& defaults = state_.defaults();
  connect(cutType_, &GlimPicker::selectionEdited, this, [&defaults](const QVariant& perf) {
    defaults.setBool(kDefaultPerfCutKey, perf.toBool());
  });
  connect(peelTab_, &GlimToggle::isOnEdited, this,
          [&defaults](bool on) { defaults.setBool(kDefaultPeelTabEnabledKey, on); });
  connect(singleOutline_, &GlimToggle::isOnEdited, this,
          [&defaults](bool on) { defaults.setBool(kDefaultSingleOutlineKey, on); });
  // Number fields write only on valueCommitted. The key is captured as a string_view, which is
  // enough because the keys are constants over string literals and never go out of scope. A key
  // built at run time would dangle here.
  const auto bindNumber = [this, &defaults](NumField* field, std::string_view key) {
    connect(field, &NumField::valueCommitted, this,
            [&defaults, key](double value) { defaults.setNumber(key, value); });
  };
  bindNumber(margin_, kDefaultCutMarginKey);
  bindNumber(dashLength_, kDefaultPerfCutDashLengthKey);
  bindNumber(dashSpacing_, kDefaultPerfCutDashSpacingKey);
  // Connects one slider to both its default and its guard. The two signals work together:
  // valueEdited stores the pressure as it moves, and editingChanged tells the guard when to
  // remember the stored value and when to compare it.
  const auto bindPressure = [this, &defaults](GlimSlider* slider, SetRow* row,
                                              DefaultKnifePressureGuard* guard,
                                              std::string_view key) {
    // The texts are set here as well as in showPressure(), because that function leaves a dragged
    // slider alone.
    connect(slider, &GlimSlider::valueEdited, this, [&defaults, slider, row, key](double value) {
      defaults.setNumber(key, value);
      row->subLabel()->setText(knifePressureLabel(value));
      slider->setTrailingText(numberFieldText(value, 0));
    });
    // The guard reads the stored pressure, not the slider, so the start must be reported before
    // the first write of a drag and the end after the last. For example, a drag from 42 to 80
    // records 42 and stores 80; on release the guard sees the difference, asks the gate, and
    // writes 42 back if the change is refused.
    connect(slider, &GlimSlider::editingChanged, this,
            [guard](bool editing) { guard->editingChanged(editing); });
  };
  bindPressure(kiss_, kissRow_, kissGuard_.get(), kDefaultKissCutPressureKey);
  bindPressure(perf_, perfRow_, perfGuard_.get(), kDefaultPerfCutPressureKey);
  // The reset writes the pressures straight to the defaults and reports no drag to the guards, so
  // the gate is not asked.
  connect(reset_, &QPushButton::clicked, this, [&defaults] { resetCutDefaults(defaults); });
  // This is how resets and refused pressures reach the controls: neither touches a widget, both
  // only change the defaults.
  connect(&defaults, &UserDefaults::changed, refresh_, &RefreshOnce::mark);
  // The first fill comes last, when every control exists and is connected.
  refresh();
}

// Defined here because the header only forward-declares DefaultKnifePressureGuard, and unique_ptr
// needs the complete type to delete it.
CutSettingsTab::~CutSettingsTab() = default;

// Each fallback equals the value resetCutDefaults() writes for the same key. Change one without
// the other and an unset key would show something different from a reset one.
void CutSettingsTab::refresh() {
  const UserDefaults& defaults = state_.defaults();
  cutType_->setSelection(storedFlag(defaults, kDefaultPerfCutKey, false));
  peelTab_->setIsOn(storedFlag(defaults, kDefaultPeelTabEnabledKey, false));
  singleOutline_->setIsOn(storedFlag(defaults, kDefaultSingleOutlineKey, false));
  margin_->setValue(storedNumber(defaults, kDefaultCutMarginKey, kDefaultCutMargin));
  dashLength_->setValue(
      storedNumber(defaults, kDefaultPerfCutDashLengthKey, kDefaultPerfCutDashLength));
  dashSpacing_->setValue(
      storedNumber(defaults, kDefaultPerfCutDashSpacingKey, kDefaultPerfCutDashSpacing));
  showPressure(kiss_, kissRow_,
               storedNumber(defaults, kDefaultKissCutPressureKey, kDefaultKissCutPressure));
  showPressure(perf_, perfRow_,
               storedNumber(defaults, kDefaultPerfCutPressureKey, kDefaultPerfCutPressure));
}

}  // namespace glimra
