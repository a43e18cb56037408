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
  width.apply(*frame_);
  layout->addWidget(frame_, width.isFixed ? 0 : 1);

  if (trailingText) {
    trailing_ =
        new ThemedLabel(*trailingText, monoFont(10, QFont::Medium), Color::themeTextMuted(), this);
    layout->addWidget(trailing_);
  }
  if (width.isFixed) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  } else {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A frame with an upper bound leaves room; the content stays at the leading edge.
    if (width.max) layout->addStretch(1);
  }
}

void GlimLabeledControl::setTrailingText(const QString& text) {
  if (trailing_) trailing_->setText(text);
}

}  // namespace glimra
