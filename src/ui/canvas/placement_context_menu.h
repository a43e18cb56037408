#pragma once

#include <QColor>
#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

namespace glimra {

// What the menu of a placed sticker depends on, read when it opens.
struct PlacementMenuInputs {
  bool layoutLocked = false;
  std::size_t selectionCount = 0;
  bool selectionContainsPlacement = false;
  bool sheetCuts = true;
  bool stickerExists = true;
  bool stickerHasFile = true;
  // Some visible cut layer has a path other than the unit rectangle.
  bool stickerHasCustomCutPath = false;
  bool cropRasterToCutLine = false;
  // The sheet's own background colour, when it has a valid one.
  std::optional<QColor> sheetColor;
};

// One colour of the "Fill Background" submenu.
struct FillBackgroundItem {
  QString title;
  QColor color;

  friend bool operator==(const FillBackgroundItem&, const FillBackgroundItem&) = default;
};

struct PlacementMenuItem {
  enum class Action {
    separator,
    copy,
    duplicate,
    replaceImage,
    editPath,
    savePackage,
    removeBackground,
    fillBackground,  // a submenu of `fills`
    toggleCrop,
    deleteSelection
  };

  Action action = Action::separator;
  QString title;
  QString symbol;
  bool enabled = true;
  std::vector<FillBackgroundItem> fills;

  friend bool operator==(const PlacementMenuItem&, const PlacementMenuItem&) = default;
};

// The menu of a placed sticker, top to bottom. The selection commands, the path editor and
// Delete are disabled in a locked layout; the sticker's own commands need the sticker (and
// most its image file) and are left out without it.
std::vector<PlacementMenuItem> placementMenuItems(const PlacementMenuInputs& inputs);

// The Delete item's title: the count and noun when the clicked placement is one of several
// selected ones, else plain "Delete".
QString placementDeleteLabel(const PlacementMenuInputs& inputs);

// The colours of the "Fill Background" submenu: black, white and the sheet's colour.
std::vector<FillBackgroundItem> fillBackgroundItems(const std::optional<QColor>& sheetColor);

}  // namespace glimra
