#pragma once

#include <QAbstractButton>

#include "ui/inspector/row_icon_button.h"
#include "ui/inspector/symbol_cache.h"

namespace glimra {

class SpringAnimation;

// A row's icon button as a widget: the circle is its hit area, its tooltip is the look's
// tooltip, and the pointer's coming and going springs the hover look in and out. The hover
// shadow falls outside the button, so the row paints it (`RowIconButton::paintShadow`).
class RowIconButtonView : public QAbstractButton {
  Q_OBJECT

 public:
  explicit RowIconButtonView(QWidget* parent = nullptr);

  const RowIconButton& look() const { return look_; }
  void setLook(const RowIconButton& look);
  // 0 at rest, 1 under the pointer, in between while the spring runs.
  qreal hoverProgress() const;
  bool isHovered() const { return hovered_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setHovered(bool hovered);
  void repaintWithShadow();

  RowIconButton look_;
  bool hovered_ = false;
  SpringAnimation* hover_;
  SymbolCache symbols_;
};

}  // namespace glimra
