#pragma once

#include <QAbstractButton>
#include "ui/inspector/symbol_cache.h"

namespace glimra {

// The borderless "arrow.counterclockwise" button at the end of a setting's row, which puts
// the setting back to the user's default.
class ResetButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit ResetButton(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  SymbolCache symbols_;
};

}  // namespace glimra
