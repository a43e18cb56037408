#pragma once

#include <QAbstractButton>
#include "ui/inspector/symbol_cache.h"

namespace glimra {

// One of the two pack buttons: the prominent one in yellow, the other in cyan, a symbol and a
// title on a rounded fill with an inside stroke that brightens under the pointer.
class PackButton : public QAbstractButton {
  Q_OBJECT

 public:
  PackButton(bool prominent, const QString& symbol, const QString& title,
             QWidget* parent = nullptr);

  bool prominent() const { return prominent_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool prominent_;
  QString symbol_;
  SymbolCache symbols_;
};

}  // namespace glimra
