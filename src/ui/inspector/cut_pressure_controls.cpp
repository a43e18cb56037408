/*
 * Lays out the slider rows for the sheet's cutting numbers and ties each row to one number through
 * an accessor that returns a reference to it. Slider edits and reset clicks both take the same
 * path, through writeField() into the sheet settings of the state. The way back is separate:
 * refresh() reads the settings and shows them in the rows. The constructor calls it once at its
 * end; nothing here listens to the state, so whoever changes the settings elsewhere has to call it
 * again.
 */
#include "ui/inspector/cut_pressure_controls.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <functional>

#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "ui/inspector/media_selection.h"
#include "ui/inspector/reset_button.h"
#include "ui/inspector/sheet_settings_edit.h"
#include "ui/inspector/sheet_slider_row.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/inspector_slider.h"

namespace glimra {

namespace {

using Field = std::function<double&(SheetSettings&)>;

// The accessor picks its number out of the settings object that editSheetSettings() hands to the
// lambda, so one assignment serves pressures and dash sizes alike, and the write goes through that
// one helper rather than straight into the state.
void writeField(AppState& state, const Field& field, double value) {
  editSheetSettings(state, [&](SheetSettings& settings) { field(settings) = value; });
}

}  // namespace

// Each row gets its range, unit and number format here, and no value yet. The format has to suit
// the range: spacing runs from 0.05 to 0.5 and needs two decimals, since with one its lowest
// value, 0.05, would read as 0.1.
CutPressureControls::CutPressureControls(AppState& state, QWidget* parent)
    : QWidget(parent),
      state_(state),
      guard_(state),
      kiss_(new SheetSliderRow(
          {QStringLiteral("Kiss-cut"),
           {1, 100},
           QString(),
           QStringLiteral("%.0f"),
           Color::kissCutStroke(),
           QStringLiteral("Knife pressure for the solid kiss-cut. Higher cuts deeper.")},
          this)),
      perf_(new SheetSliderRow({QStringLiteral("Perf-cut"),
                                {1, 100},
                                QString(),
                                QStringLiteral("%.0f"),
                                Color::perfCutStroke(),
                                QStringLiteral("Knife pressure for the perforated cut, intended "
                                               "to cut through the sheet. Higher cuts deeper.")},
                               this)),
      dashLength_(new SheetSliderRow(
          {QStringLiteral("Dash length"),
           {0.5, 20},
           QStringLiteral("mm"),
           QStringLiteral("%.1f"),
           Color::perfCutStroke(),
           QStringLiteral("Dash length: how long each cut segment of the perforated outline is.")},
          this)),
      dashSpacing_(new SheetSliderRow(
          {QStringLiteral("Dash spacing"),
           {0.05, 0.5},
           QStringLiteral("mm"),
           QStringLiteral("%.2f"),
           Color::perfCutStroke(),
           QStringLiteral("Dash space: the gap (uncut bridge) between cut segments. Larger holds "
                          "the sticker more firmly; smaller separates easier.")},
          this)) {
  auto* note = new QLabel(
      QStringLiteral("Perf cut creates dashed cuts through the sheet, allowing you to tear out "
                     "the sticker. Adjust carefully, this can cause jams when cutting."),
      this);
  // Without word wrap the long sentence would ask for its full width on one line and widen the
  // whole section.
  note->setWordWrap(true);
  note->setFont(systemFont(10, QFont::Normal));
  note->setForegroundRole(QPalette::PlaceholderText);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setForegroundRole(QPalette::Mid);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(9);
  // The order of the list is the order on screen: the kiss-cut row stands alone above the divider,
  // and the note leads the three perforation rows below it. The casts give the braced list one
  // element type, which the loop needs to deduce it.
  for (QWidget* widget :
       {static_cast<QWidget*>(kiss_), static_cast<QWidget*>(divider), static_cast<QWidget*>(note),
        static_cast<QWidget*>(perf_), static_cast<QWidget*>(dashLength_),
        static_cast<QWidget*>(dashSpacing_)}) {
    layout->addWidget(widget);
  }

  // The written-out double& return type matters in these accessors: a lambda without it would
  // return a copy of the number, and writeField() needs the number itself to assign to.
  const Field kissField = [](SheetSettings& s) -> double& { return s.knifePressure; };
  const Field perfField = [](SheetSettings& s) -> double& { return s.perfCut.knifePressure; };
  const Field lengthField = [](SheetSettings& s) -> double& { return s.perfCut.dashLengthMM; };
  const Field spacingField = [](SheetSettings& s) -> double& { return s.perfCut.dashSpacingMM; };
  // The connected lambda outlives the constructor, so it copies the accessor; a reference to the
  // local field would dangle by the first edit.
  const auto bind = [this](SheetSliderRow* row, const Field& field) {
    connect(row->slider(), &InspectorSlider::valueEdited, this,
            [this, field](double value) { writeField(state_, field, value); });
  };
  bind(kiss_, kissField);
  bind(perf_, perfField);
  bind(dashLength_, lengthField);
  bind(dashSpacing_, spacingField);
  // Just the two pressure sliders report the start and end of an edit to the guard, each under its
  // own name. The dash rows change sizes, not pressure, and bypass it.
  connect(kiss_->slider(), &InspectorSlider::editingChanged, this,
          [this](bool begins) { guard_.editingChanged(KnifePressureGuard::Slider::kiss, begins); });
  connect(perf_->slider(), &InspectorSlider::editingChanged, this,
          [this](bool begins) { guard_.editingChanged(KnifePressureGuard::Slider::perf, begins); });

  // A sheet of a custom media type resets its pressures to that type's own defaults.
  const auto resetTo = [this](SheetSliderRow* row, const Field& field,
                              std::function<double()> value) {
    // The default comes in as a function and is worked out at the click, so a media type or stored
    // default changed since construction counts.
    connect(row->resetButton(), &QAbstractButton::clicked, this,
            [this, field, value] { writeField(state_, field, value()); });
  };
  // The value is chosen in order: the selected custom media type's own default, then the stored
  // default, then 42. With no custom type selected and nothing stored, a click writes 42.
  resetTo(kiss_, kissField, [this] {
    const auto media =
        selectedCustomMediaType(state_.sheetSettings(), CustomMediaType::stored(state_.defaults()));
    return media ? media->defaultKissPressure
                 : state_.defaults().number("defaultKissCutPressure").value_or(42);
  });
  resetTo(perf_, perfField, [this] {
    const auto media =
        selectedCustomMediaType(state_.sheetSettings(), CustomMediaType::stored(state_.defaults()));
    return media ? media->defaultPerfPressure
                 : state_.defaults().number("defaultPerfCutPressure").value_or(53);
  });
  // Dash sizes do not depend on the media type: the stored default applies, else 8 mm for the
  // length and 0.05 mm for the spacing, the lowest value its slider offers.
  resetTo(dashLength_, lengthField,
          [this] { return state_.defaults().number("defaultPerfCutDashLengthMM").value_or(8); });
  resetTo(dashSpacing_, spacingField, [this] {
    return state_.defaults().number("defaultPerfCutDashSpacingMM").value_or(0.05);
  });
  // The rows were built without values, so they are filled from the state before the section is
  // first shown.
  refresh();
}

void CutPressureControls::refresh() {
  const SheetSettings& settings = state_.sheetSettings();
  kiss_->showValue(settings.knifePressure);
  perf_->showValue(settings.perfCut.knifePressure);
  dashLength_->showValue(settings.perfCut.dashLengthMM);
  dashSpacing_->showValue(settings.perfCut.dashSpacingMM);
}

}  // namespace glimra
