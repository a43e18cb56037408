#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

#include "model/sticker_cut_layer.h"
#include "ui/kit/color.h"

namespace glimra {

// What one row of the layers list shows and does: the image row or a cut layer's row. The
// row edits nothing itself; its creator hands it these values and closures, and which
// buttons and menu items the row offers follows from which closures are there.
struct LayerRowContent {
  // The cut group of a cut layer row's menu.
  struct CutLayerMenuBindings {
    bool perfCut = false;
    std::function<void(bool)> setPerfCut;
    std::function<void(StickerCutLayer::Kind)> changeKind;
    bool isEditingPath = false;
    std::function<void()> toggleEditPath;
    QString cropTitle;
    std::function<void()> cropToCutLine;                // empty: no crop item
    std::function<void(const QColor&)> fillBackground;  // empty: no fill submenu
  };

  QString title;
  QString subtitle;
  QString icon;
  std::optional<Color> iconTint;
  std::optional<bool> visible;  // none: no visibility control
  std::function<void(bool)> setVisible;
  bool selected = false;
  std::function<void()> action;
  std::function<void()> onDelete;
  std::function<void()> onRename;
  std::function<void()> onReplaceImage;
  std::optional<CutLayerMenuBindings> cutBindings;
  std::function<void()> onRemoveBackground;
  bool showRemoveBackgroundButton = false;
  std::function<void(const QColor&)> onFillBackground;
  std::optional<QColor> sheetFillColor;
};

}  // namespace glimra
