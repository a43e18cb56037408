/*
 * Checks the content of a placement's context menu as plain data, without opening a menu. Inputs
 * describing the sticker, the lock and the selection go in, and the resulting titles, enabled
 * flags and fill colours are compared. The last test covers the safety margin rectangle drawn over
 * a sheet.
 */
#include "ui/canvas/placement_context_menu.h"

#include <gtest/gtest.h>

#include "ui/canvas/sheet_overlays.h"

namespace glimra {
namespace {

using Action = PlacementMenuItem::Action;

std::vector<QString> titles(const std::vector<PlacementMenuItem>& items) {
  std::vector<QString> out;
  for (const PlacementMenuItem& item : items) {
    out.push_back(item.action == Action::separator ? QStringLiteral("--") : item.title);
  }
  return out;
}

// The action must be in the list, because the search result is dereferenced unchecked. The
// reference points into the caller's vector, so with a temporary list it may be used only within
// the same full expression.
const PlacementMenuItem& item(const std::vector<PlacementMenuItem>& items, Action action) {
  return *std::find_if(items.begin(), items.end(),
                       [action](const PlacementMenuItem& i) { return i.action == action; });
}

TEST(PlacementMenu, ItemsFollowTheStickerTheLockAndTheSelection) {
  PlacementMenuInputs full;
  full.stickerHasCustomCutPath = true;
  full.selectionCount = 1;
  full.selectionContainsPlacement = true;
  EXPECT_EQ(titles(placementMenuItems(full)),
            (std::vector<QString>{"Copy", "Duplicate", "--", "Replace Image\u2026", "Edit Path",
                                  "Save as .glim\u2026", "Remove Background", "Fill Background",
                                  "Crop to Cut Line", "--", "Delete"}));

  PlacementMenuInputs cropped = full;
  cropped.cropRasterToCutLine = true;
  EXPECT_EQ(item(placementMenuItems(cropped), Action::toggleCrop).title, "Show Full Raster");

  PlacementMenuInputs unitOutline = full;
  unitOutline.stickerHasCustomCutPath = false;
  // The full menu has 11 entries counting its two separators; losing the crop toggle leaves 10.
  EXPECT_EQ(titles(placementMenuItems(unitOutline)).size(), 10u) << "no crop toggle";

  PlacementMenuInputs missing = full;
  missing.stickerExists = false;
  // The four entries from saving to cropping go, while replacing the image and editing the path
  // stay.
  EXPECT_EQ(titles(placementMenuItems(missing)),
            (std::vector<QString>{"Copy", "Duplicate", "--", "Replace Image\u2026", "Edit Path",
                                  "--", "Delete"}));

  PlacementMenuInputs locked = full;
  locked.layoutLocked = true;
  for (const PlacementMenuItem& i : placementMenuItems(locked)) {
    const bool disabled = i.action == Action::duplicate || i.action == Action::editPath ||
                          i.action == Action::deleteSelection;
    // The lock greys entries out instead of removing them, and those not named above must stay
    // enabled.
    EXPECT_EQ(i.enabled, !disabled) << i.title.toStdString();
  }
}

TEST(PlacementMenu, DeleteTitleCountsASelectionThatHoldsThePlacement) {
  struct Case {
    std::size_t count;
    bool contains;
    bool cuts;
    const char* title;
  } const cases[] = {
      {3, true, true, "Delete 3 Stickers"},
      {3, true, false, "Delete 3 Images"},
      {2, false, true, "Delete"},
      {1, true, true, "Delete"},
  };
  for (const Case& c : cases) {
    PlacementMenuInputs inputs;
    inputs.selectionCount = c.count;
    inputs.selectionContainsPlacement = c.contains;
    inputs.sheetCuts = c.cuts;
    EXPECT_EQ(placementDeleteLabel(inputs), c.title);
  }
}

TEST(PlacementMenu, FillColoursAddTheSheetsOwnWhenItHasOne) {
  EXPECT_EQ(fillBackgroundItems(std::nullopt),
            (std::vector<FillBackgroundItem>{{"Black", QColor(0, 0, 0)},
                                             {"White", QColor(255, 255, 255)}}));
  EXPECT_EQ(fillBackgroundItems(QColor(10, 20, 30)).back(),
            (FillBackgroundItem{"Sheet Color", QColor(10, 20, 30)}));
}

TEST(SheetGuides, TheSafetyMarginIsInsetInMillimetres) {
  // At 96 units to the inch a millimetre is about 3.7795 units, so the insets are 0.5 mm at the
  // sides, 1.5 mm at the top and 1.6 mm at the bottom: 672 - 6.0472 = 665.9528.
  const Rect margin = SheetCutSafetyMarginOverlay{{384, 672}, 1}.rect();
  EXPECT_NEAR(margin.x, 1.8898, 1e-4);
  EXPECT_NEAR(margin.y, 5.6693, 1e-4);
  EXPECT_NEAR(margin.x + margin.width, 382.1102, 1e-4);
  EXPECT_NEAR(margin.y + margin.height, 665.9528, 1e-4);
}

}  // namespace
}  // namespace glimra
