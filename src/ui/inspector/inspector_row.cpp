/*
 * Lays out a label of fixed width, a gap of 10 and the control, which takes over the remaining
 * width through its stretch of 1. The row becomes the control's parent and so owns it.
 */
#include "ui/inspector/inspector_row.h"

#include <QHBoxLayout>

#include "ui/kit/color.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/themed_label.h"

namespace glimra {

InspectorRow::InspectorRow(const QString& label, int labelWidth, QWidget* control, QWidget* parent)
    : QWidget(parent),
      label_(
          new ThemedLabel(label, systemFont(11, QFont::Medium), Color::themeTextSecondary(), this)),
      layout_(new QHBoxLayout(this)) {
  label_->setMinimumScale(0.85);
  label_->setFixedWidth(labelWidth);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(10);
  layout_->addWidget(label_);
  control->setParent(this);
  layout_->addWidget(control, 1);
}

}  // namespace glimra
