#pragma once

#include <QWidget>

class QVariantAnimation;

#include "ui/inspector/inspector_context.h"

namespace glimra {

// The card that says what the inspector is editing: a tinted icon tile, the title and the
// subtitle in capitals, over a soft band of the tint between two hairlines.
class InspectorContextHeaderView : public QWidget {
  Q_OBJECT

 public:
  explicit InspectorContextHeaderView(QWidget* parent = nullptr);

  const InspectorContextHeader& content() const { return content_; }
  // Within one kind of context a new title or tint fades in over 0.18 s; across kinds the
  // card is replaced at once.
  void setContent(const InspectorContextHeader& content, bool animated = false);
  bool isAnimating() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  InspectorContextHeader content_;
  InspectorContextHeader previous_;
  QVariantAnimation* fade_;
  qreal progress_ = 1;
};

}  // namespace glimra
