#pragma once

#include <QWidget>

class QHBoxLayout;

namespace glimra {

class ThemedLabel;

// A label column of a fixed width followed by a control (and whatever the caller adds after
// it, such as a reset button).
class InspectorRow : public QWidget {
  Q_OBJECT

 public:
  InspectorRow(const QString& label, int labelWidth, QWidget* control, QWidget* parent = nullptr);

  ThemedLabel* label() const { return label_; }
  QHBoxLayout* rowLayout() const { return layout_; }

 private:
  ThemedLabel* label_;
  QHBoxLayout* layout_;
};

}  // namespace glimra
