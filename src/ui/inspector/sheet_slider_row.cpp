#include "ui/inspector/sheet_slider_row.h"

#include <QEvent>
#include <QHBoxLayout>

#include "ui/inspector/reset_button.h"
#include "ui/kit/inspector_slider.h"
#include "ui/kit/native_slider.h"

namespace glimra {

SheetSliderRow::SheetSliderRow(const Spec& spec, QWidget* parent)
    : InspectorRow(
          spec.label, 70,
          new InspectorSlider(spec.range.lower, spec.range, spec.unit, spec.format, spec.tint),
          parent),
      reset_(new ResetButton(this)) {
  slider_ = findChild<InspectorSlider*>();
  rowLayout()->addWidget(reset_);
  if (!spec.tooltip.isEmpty()) setToolTip(spec.tooltip);
  slider_->slider()->setFocusPolicy(Qt::NoFocus);
  slider_->slider()->installEventFilter(this);
}

void SheetSliderRow::showValue(double value) {
  if (slider_->slider()->isSliderDown()) return;
  if (slider_->value() != value) slider_->setValue(value);
}

bool SheetSliderRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == slider_->slider() && event->type() == QEvent::Wheel) {
    // Left unaccepted, the wheel goes on to the scrolling pane.
    event->ignore();
    return true;
  }
  return InspectorRow::eventFilter(watched, event);
}

}  // namespace glimra
