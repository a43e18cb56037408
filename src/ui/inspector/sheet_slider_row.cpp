/*
 * Builds a slider row with a reset button at its end, and lets values from the model in only when
 * the slider is not held.
 */
#include "ui/inspector/sheet_slider_row.h"

#include <QHBoxLayout>

#include "ui/inspector/reset_button.h"
#include "ui/kit/inspector_slider.h"
#include "ui/kit/native_slider.h"

namespace glimra {

SheetSliderRow::SheetSliderRow(const Setup& setup, QWidget* parent)
    : InspectorRow(
          setup.label, 70,
          new InspectorSlider(setup.range.lower, setup.range, setup.unit, setup.format, setup.tint),
          parent),
      reset_(new ResetButton(this)) {
  // The slider is made in the base class's arguments, before slider_ can be set, so it is looked
  // up among the children.
  slider_ = findChild<InspectorSlider*>();
  rowLayout()->addWidget(reset_);
  if (!setup.tooltip.isEmpty()) setToolTip(setup.tooltip);
}

void SheetSliderRow::showValue(double value) {
  if (slider_->slider()->isSliderDown()) return;
  if (slider_->value() != value) slider_->setValue(value);
}

}  // namespace glimra
