/*
 * Builds a placed sticker's menu as plain data. placementMenuItems lists the rows from the inputs
 * alone, taking the Delete title and the fill colours from the two helpers; nothing is carried out
 * here, each row only names its Action.
 */
#include "ui/canvas/placement_context_menu.h"

#include "state/display_texts.h"

namespace glimra {

using Action = PlacementMenuItem::Action;

QString placementDeleteLabel(const PlacementMenuInputs& inputs) {
  // Both conditions count: with three others selected and the click on an unselected placement,
  // the title stays "Delete".
  if (inputs.selectionCount > 1 && inputs.selectionContainsPlacement) {
    return deleteItemsLabel(static_cast<std::int64_t>(inputs.selectionCount), inputs.sheetCuts);
  }
  return QStringLiteral("Delete");
}

std::vector<FillBackgroundItem> fillBackgroundItems(const std::optional<QColor>& sheetColor) {
  std::vector<FillBackgroundItem> items{{QStringLiteral("Black"), QColor(0, 0, 0)},
                                        {QStringLiteral("White"), QColor(255, 255, 255)}};
  // Added even when it equals black or white, so two rows may carry the same colour.
  if (sheetColor) items.push_back({QStringLiteral("Sheet Color"), *sheetColor});
  return items;
}

std::vector<PlacementMenuItem> placementMenuItems(const PlacementMenuInputs& inputs) {
  const bool unlocked = !inputs.layoutLocked;
  // An item written as {} keeps its default action, which is the separator. These five rows are
  // there whatever the inputs; a lock only greys out some of them.
  std::vector<PlacementMenuItem> items{
      {Action::copy, QStringLiteral("Copy"), QStringLiteral("document.on.document"), true, {}},
      {Action::duplicate,
       QStringLiteral("Duplicate"),
       QStringLiteral("plus.square.on.square"),
       unlocked,
       {}},
      {},
      {Action::replaceImage,
       QStringLiteral("Replace Image\u2026"),
       QStringLiteral("photo.on.rectangle"),
       true,
       {}},
      {Action::editPath,
       QStringLiteral("Edit Path"),
       QStringLiteral("pencil.and.outline"),
       unlocked,
       {}}};
  // The conditions nest: a custom cut path without an image file gives no crop row. With
  // everything present the menu has 5 + 4 + 2 = 11 rows, separators included; without the sticker
  // it has 7.
  if (inputs.stickerExists) {
    items.push_back({Action::savePackage,
                     QStringLiteral("Save as .glim\u2026"),
                     QStringLiteral("square.and.arrow.up"),
                     true,
                     {}});
    if (inputs.stickerHasFile) {
      items.push_back({Action::removeBackground,
                       QStringLiteral("Remove Background"),
                       QStringLiteral("person.and.background.dotted"),
                       true,
                       {}});
      items.push_back({Action::fillBackground, QStringLiteral("Fill Background"),
                       QStringLiteral("paintpalette.fill"), true,
                       fillBackgroundItems(inputs.sheetColor)});
      if (inputs.stickerHasCustomCutPath) {
        // The title names what the click will do, so it is the opposite of the current state.
        items.push_back({Action::toggleCrop,
                         inputs.cropRasterToCutLine ? QStringLiteral("Show Full Raster")
                                                    : QStringLiteral("Crop to Cut Line"),
                         QStringLiteral("crop"),
                         true,
                         {}});
      }
    }
  }
  items.push_back({});
  items.push_back({Action::deleteSelection,
                   placementDeleteLabel(inputs),
                   QStringLiteral("trash"),
                   unlocked,
                   {}});
  return items;
}

}  // namespace glimra
