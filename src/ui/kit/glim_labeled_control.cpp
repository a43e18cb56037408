#include "ui/kit/glim_labeled_control.h"

#include <QHBoxLayout>

#include "ui/kit/fitted_text.h"
#include "ui/kit/themed_label.h"

namespace glimra {

GlimLabeledControl::GlimLabeledControl(const std::optional<QString>& label,
                                       const std::optional<QString>& trailingText,
                                       GlimControlWidth width, QWidget* control, QWidget* parent)
    : QWidget(parent), frame_(new QWidget(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  if (label) {
    label_ =
        new ThemedLabel(*label, systemFont(11, QFont::Medium), Color::themeTextSecondary(), this);
    label_->setMinimumScale(0.8);
    layout->addWidget(label_);
  }

  auto* frameLayout = new QHBoxLayout(frame_);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  control->setParent(frame_);
  frameLayout->addWidget(control);
  layout->addWidget(frame_);

  if (trailingText) {
    trailing_ =
        new ThemedLabel(*trailingText, monoFont(10, QFont::Medium), Color::themeTextMuted(), this);
    layout->addWidget(trailing_);
  }
  rest_ = new QSpacerItem(0, 0);
  layout->addSpacerItem(rest_);
  setControlWidth(width);
}

void GlimLabeledControl::setControlWidth(GlimControlWidth width) {
  auto* row = static_cast<QHBoxLayout*>(layout());
  width.apply(*frame_);
  row->setStretchFactor(frame_, width.isFixed ? 0 : 1);
  // A frame with an upper bound leaves room; the content stays at the leading edge.
  const bool leavesRoom = !width.isFixed && width.max;
  rest_->changeSize(0, 0, leavesRoom ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                    QSizePolicy::Minimum);
  row->setStretch(row->indexOf(rest_), leavesRoom ? 1 : 0);
  setSizePolicy(width.isFixed ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The layouts around the row learn its new size now, not after the next turn: a caller that
  // fits a bar around it lays the bar out at once.
  row->invalidate();
  updateGeometry();
}

void GlimLabeledControl::setTrailingText(const QString& text) {
  if (trailing_) trailing_->setText(text);
}

}  // namespace glimra
