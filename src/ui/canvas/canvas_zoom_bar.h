#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QWidget>
#include <vector>

#include "ui/canvas/zoom_bar_items.h"

namespace glimra {

class GlimSlider;
class ThemedLabel;

// A button of the zoom bar: a symbol over a small caption, or the symbol alone in a
// circle. Toggles that are on sit on a magenta fill; under the pointer the button lightens.
// A Tab stop that Space and Return press, ringed along its shape while it holds the keys.
class ZoomBarButton : public QAbstractButton {
  Q_OBJECT

 public:
  ZoomBarButton(const ZoomBarItem& item, QWidget* parent = nullptr);

  void setItem(const ZoomBarItem& item);
  const ZoomBarItem& item() const { return item_; }
  void setShowsLabels(bool showsLabels);
  bool showsLabels() const { return showsLabels_; }
  // The side of the circle an icon-only button takes; the full side unless the bar is squeezed.
  static constexpr int kIconOnlySide = 29;
  void setIconSide(int side);

  QSize sizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The symbol as last drawn, kept while its name, colour and pixel ratio stay the same.
  const QImage& symbol(const QColor& color);

  ZoomBarItem item_;
  bool showsLabels_ = true;
  int iconSide_ = kIconOnlySide;
  QImage symbol_;
  QString symbolKey_;
};

// The floating glass capsule at the bottom of the canvas: fit, fit selection and actual
// size, zoom out, the zoom slider, zoom in and the zoom value, then the pan, cut preview,
// background and layout-lock toggles. It shows what it is given and reports what the user
// does; it changes nothing itself. Built once; updates change its items in place.
class CanvasZoomBar : public QWidget {
  Q_OBJECT

 public:
  explicit CanvasZoomBar(QWidget* parent = nullptr);

  void setInputs(const ZoomBarInputs& inputs);
  // With labels, buttons show captions under their symbols (the toolbar's display mode).
  void setShowsLabels(bool showsLabels);
  // Lays the bar out within `room`, with a slider `sliderWidth` wide where there is room: a
  // canvas too narrow for the bar's own look drops the captions first, then tightens the
  // spacing and the slider, and at last hides the slider (the zoom buttons and value stay) and
  // shrinks the buttons, so the bar stays whole inside the canvas.
  void fitInto(const ZoomBarRoom& room, int sliderWidth);

  const std::vector<ZoomBarButton*>& buttons() const { return buttons_; }
  ZoomBarButton* button(ZoomBarItem::Action action) const;
  GlimSlider* slider() const { return slider_; }
  QString zoomText() const;

 signals:
  void actionTriggered(ZoomBarItem::Action action);
  void zoomEdited(double zoom);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<QWidget*> dividers_;
  std::vector<ZoomBarButton*> buttons_;
  GlimSlider* slider_ = nullptr;
  ThemedLabel* zoomValue_ = nullptr;
  bool wantsLabels_ = true;
  ZoomBarRoom room_;
  int sliderWidth_ = 160;
  int density_ = -1;  // the density the last fit chose, counted from the most spacious
};

}  // namespace glimra
