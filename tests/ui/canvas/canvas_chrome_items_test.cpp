/*
 * Checks the plain lists computed for the canvas rulers, zoom bar and context menu, without
 * creating a widget. Each test fills in the inputs, asks for the list and compares it, using small
 * helpers that pick ticks of one kind, find an item by its action or gather the labels. The zoom
 * bar and menu tests change one inputs struct step by step, so a later check rests on the switches
 * set before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "ui/canvas/canvas_context_menu.h"
#include "ui/canvas/ruler_ticks.h"
#include "ui/canvas/zoom_bar_items.h"

namespace glimra {
namespace {

using Kind = RulerTick::Kind;

std::vector<double> ticksOf(const std::vector<RulerTick>& ticks, Kind kind) {
  std::vector<double> at;
  for (const RulerTick& tick : ticks) {
    if (tick.kind == kind) at.push_back(tick.at);
  }
  return at;
}

TEST(RulerTicks, InchesHalvesAndQuartersWithinTheSheet) {
  // A 4 in wide sheet at zoom 1: the last inch tick lies on the right edge.
  const auto across = rulerTicks(4, 1, 384, false);
  EXPECT_EQ(ticksOf(across, Kind::inch), (std::vector<double>{0, 96, 192, 288, 384}));
  EXPECT_EQ(ticksOf(across, Kind::half), (std::vector<double>{48, 144, 240, 336}));
  // At zoom 1 an inch is 96 points. Each place has one kind of tick: 48 is a half and so is
  // missing among the quarters.
  EXPECT_EQ(ticksOf(across, Kind::quarter),
            (std::vector<double>{24, 72, 120, 168, 216, 264, 312, 360}));

  // Zoomed out, the inch is 48 points; the ruler keeps its extent.
  EXPECT_EQ(ticksOf(rulerTicks(4, 0.5, 192, false), Kind::inch),
            (std::vector<double>{0, 48, 96, 144, 192}));

  // 8.5 in: inches 0 to 8, then only the quarter at 8.25 (8.5 lies on the edge).
  const double t = 96;
  const auto custom = rulerTicks(8.5, 1, 8.5 * t, false);
  EXPECT_EQ(ticksOf(custom, Kind::inch).size(), 9u);
  EXPECT_EQ(ticksOf(custom, Kind::half).back(), 7.5 * t);
  EXPECT_EQ(ticksOf(custom, Kind::quarter).back(), 8.25 * t);

  // Down the side, an inch tick that rounding puts just past the end is drawn on it.
  const auto down = rulerTicks(7, 1, 671.7, true);
  // Seven inches come to 672, just past 671.7. Down the side the tick moves onto the end; across,
  // the same numbers drop it and leave 6 * 96 = 576 as the last.
  EXPECT_EQ(ticksOf(down, Kind::inch).back(), 671.7);
  EXPECT_EQ(ticksOf(rulerTicks(7, 1, 671.7, false), Kind::inch).back(), 576);

  // A negative or undefined width gives no ticks at all.
  EXPECT_TRUE(rulerTicks(-2, 1, -192, false).empty());
  EXPECT_TRUE(rulerTicks(std::numeric_limits<double>::quiet_NaN(), 1, 100, false).empty());
  EXPECT_EQ(rulerLabel(0), QStringLiteral("0"));
  EXPECT_EQ(rulerLabel(1), QStringLiteral("1\""));
}

// Callers must name an action that is in the list, as the search result is dereferenced straight
// away.
ZoomBarItem item(const std::vector<ZoomBarItem>& items, ZoomBarItem::Action action) {
  return *std::find_if(items.begin(), items.end(),
                       [&](const ZoomBarItem& i) { return i.action == action; });
}

TEST(ZoomBarItems, StepsTextAndStates) {
  // These values fit a step by a factor of 1.25 held between 0.1 and 4: 0.11 / 1.25 is 0.088 and
  // becomes 0.1, 3.5 * 1.25 is 4.375 and becomes 4.
  EXPECT_DOUBLE_EQ(zoomedOut(0.11), 0.1);
  EXPECT_DOUBLE_EQ(zoomedOut(1.25), 1.0);
  EXPECT_DOUBLE_EQ(zoomedIn(3.5), 4.0);
  EXPECT_DOUBLE_EQ(zoomedIn(1.0), 1.25);
  EXPECT_EQ(zoomValueText(1.0), QStringLiteral("100%"));
  EXPECT_EQ(zoomValueText(0.1), QStringLiteral("10%"));
  EXPECT_EQ(zoomValueText(1.25), QStringLiteral("125%"));
  // 87.65 rounds to the nearest whole percent.
  EXPECT_EQ(zoomValueText(0.8765), QStringLiteral("88%"));

  using Action = ZoomBarItem::Action;
  ZoomBarInputs in;
  std::vector<ZoomBarItem> items = zoomBarItems(in);
  ASSERT_EQ(items.size(), 15u);
  EXPECT_EQ(
      std::count_if(items.begin(), items.end(),
                    [](const ZoomBarItem& i) { return i.kind == ZoomBarItem::Kind::divider; }),
      4);
  EXPECT_FALSE(item(items, Action::zoomToFitSelection).enabled);
  EXPECT_FALSE(item(items, Action::panMode).active);
  EXPECT_TRUE(item(items, Action::cutPreview).shown);
  EXPECT_EQ(item(items, Action::layoutLock).symbol, QStringLiteral("lock.open"));

  in.hasSelection = true;
  in.panArmed = true;  // Space held lights the toggle although pan mode is off
  in.sheetCuts = false;
  in.layoutLocked = true;
  // The list holds the states of the moment it was made, so it is made anew after the inputs
  // change.
  items = zoomBarItems(in);
  EXPECT_TRUE(item(items, Action::zoomToFitSelection).enabled);
  EXPECT_TRUE(item(items, Action::panMode).active);
  EXPECT_FALSE(item(items, Action::cutPreview).shown);
  EXPECT_TRUE(item(items, Action::layoutLock).active);
  EXPECT_EQ(item(items, Action::layoutLock).symbol, QStringLiteral("lock.fill"));
}

std::vector<QString> labels(const std::vector<CanvasMenuItem>& items) {
  std::vector<QString> out;
  for (const CanvasMenuItem& item : items) out.push_back(item.label);
  return out;
}

TEST(CanvasMenu, ItemsFollowTheLayoutTheLibraryAndTheSwitches) {
  CanvasMenuInputs in;
  in.libraryHasStickers = true;
  // The show switches start out on, hence the Hide labels; the empty labels are the separators
  // between groups.
  EXPECT_EQ(labels(canvasMenuItems(in)),
            (std::vector<QString>{"Paste", "Auto-Pack Sheet", "Shuffle Pack", "", "Fit Sheet",
                                  "Actual Size", "", "Hide Cut Preview", "Hide Background",
                                  "Hide Rulers"}));
  EXPECT_FALSE(canvasMenuItems(in)[0].enabled);  // nothing to paste

  in.clipboardHasPlacements = true;
  in.hasUnpackedStickersRemaining = true;
  in.showCutPreview = in.showBackground = in.showRulers = false;
  const auto shown = canvasMenuItems(in);
  EXPECT_TRUE(shown[0].enabled);
  EXPECT_EQ(shown[1].label, QStringLiteral("Pack Next"));
  EXPECT_EQ(shown.back().label, QStringLiteral("Show Rulers"));
  // Index 7 counts the two separators, as in the full list above.
  EXPECT_EQ(shown[7].label, QStringLiteral("Show Cut Preview"));

  // Without stickers in the library the pack items keep their places but are disabled.
  in.libraryHasStickers = false;
  EXPECT_FALSE(canvasMenuItems(in)[1].enabled);
  EXPECT_FALSE(canvasMenuItems(in)[2].enabled);

  // A locked layout has no pack items at all.
  in.layoutLocked = true;
  const auto locked = canvasMenuItems(in);
  EXPECT_EQ(locked[0].label, QStringLiteral("Paste"));
  EXPECT_EQ(locked[1].action, CanvasMenuItem::Action::separator);
  EXPECT_EQ(locked[2].label, QStringLiteral("Fit Sheet"));
}

}  // namespace
}  // namespace glimra
