#pragma once

#include <QWidget>

#include "ui/inspector/inspector_context.h"

namespace glimra {

// The card that says what the inspector is editing: a tinted icon tile, the title and the
// subtitle in capitals, over a soft band of the tint between two hairlines.
class InspectorContextHeaderView : public QWidget {
  Q_OBJECT

 public:
  explicit InspectorContextHeaderView(QWidget* parent = nullptr);

  const InspectorContextHeader& content() const { return content_; }
  void setContent(const InspectorContextHeader& content);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  InspectorContextHeader content_;
};

}  // namespace glimra
