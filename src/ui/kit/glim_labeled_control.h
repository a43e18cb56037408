#pragma once

#include <QSpacerItem>
#include <QString>
#include <QWidget>
#include <optional>

#include "ui/kit/glim_control_width.h"

namespace glimra {

class ThemedLabel;

// A row of an optional label, a control in its width frame and an optional trailing value
// text, 8 pt apart. A flexible row takes all the width it is offered and keeps its content
// at the leading edge; a fixed row is only as wide as its content.
class GlimLabeledControl : public QWidget {
  Q_OBJECT

 public:
  GlimLabeledControl(const std::optional<QString>& label,
                     const std::optional<QString>& trailingText, GlimControlWidth width,
                     QWidget* control, QWidget* parent = nullptr);

  ThemedLabel* label() const { return label_; }
  ThemedLabel* trailingText() const { return trailing_; }
  // The frame that sizes the control and centres it.
  QWidget* frame() const { return frame_; }

  void setTrailingText(const QString& text);
  // Lays the control out by `width` from now on, as if the row had been built with it.
  void setControlWidth(GlimControlWidth width);

 private:
  ThemedLabel* label_ = nullptr;
  ThemedLabel* trailing_ = nullptr;
  QWidget* frame_;
  QSpacerItem* rest_;
};

}  // namespace glimra
