#pragma once

#include <QWidget>

#include "ui/inspector/layer_row_content.h"

class QLabel;
class QMenu;

namespace glimra {

class RowIconButtonView;
class SymbolView;

// One row of a placement's layers list: icon, title and subtitle, its icon buttons (remove
// background, show or hide, delete) and a context menu with the rest. A click anywhere
// outside the buttons runs the row's action. From the keyboard the row is a Tab stop: Space
// or Return runs its action and the menu key opens its menu, which holds what the buttons do.
// The row is updated in place with new content; it edits nothing itself.
class LayerRow : public QWidget {
  Q_OBJECT

 public:
  using CutLayerMenuBindings = LayerRowContent::CutLayerMenuBindings;

  explicit LayerRow(QWidget* parent = nullptr);

  const LayerRowContent& content() const { return content_; }
  void setContent(const LayerRowContent& content);

  bool isHovered() const { return hovered_; }
  // The icon buttons, shown or hidden by the content.
  RowIconButtonView* removeBackgroundButton() const { return removeBackground_; }
  RowIconButtonView* visibilityButton() const { return visibility_; }
  RowIconButtonView* deleteButton() const { return delete_; }
  SymbolView* icon() const { return icon_; }
  QLabel* titleLabel() const { return title_; }
  QString subtitle() const;

  // The context menu of the current content, its items wired; the caller owns it.
  QMenu* contextMenu(QWidget* parent) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  class HeadElidedLabel;

  LayerRowContent content_;
  bool hovered_ = false;
  bool pressed_ = false;
  SymbolView* icon_;
  QLabel* title_;
  HeadElidedLabel* subtitle_;
  RowIconButtonView* removeBackground_;
  RowIconButtonView* visibility_;
  RowIconButtonView* delete_;
};

}  // namespace glimra
