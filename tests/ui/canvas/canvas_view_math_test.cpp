/*
 * Checks the arithmetic of the canvas view on plain values, with no window or events. One half
 * converts points between canvas and sheet and finds the pan that holds a point still during a
 * zoom. The other follows scrolling: a raw wheel reading becomes a ScrollInput, which
 * scrolledView() combines with the current view, the modifier keys and the cursor to give a new
 * zoom and pan.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/canvas/canvas_view_geometry.h"
#include "ui/canvas/scroll_input.h"

namespace glimra {
namespace {

TEST(CanvasView, SheetSitsAtTheCentreMovedByThePan) {
  // At zoom 0.5 the sheet measures 192 by 336, so its origin lies 96 and 168 before the panned
  // centre (410, 330), at (314, 162).
  const CanvasViewGeometry view{{800, 700}, {384, 672}, 0.5, {10, -20}};
  EXPECT_EQ(view.sheetOrigin(), (Point{800 * 0.5 + 10 - 96, 700 * 0.5 - 20 - 168}));
  EXPECT_EQ(view.canvasPoint({384, 672}), (Point{410 + 96, 330 + 168}));
  EXPECT_EQ(view.sheetPoint(view.canvasPoint({12, 34})), (Point{12, 34}));
}

TEST(CanvasView, ZoomingAboutAPointKeepsItsSheetPointUnderIt) {
  const CanvasViewGeometry view{{1000, 800}, {384, 672}, 1.2, {30, -45}};
  const Point anchors[] = {{500, 400}, {0, 0}, {913, 77}, {250.5, 700.25}};
  for (const double newZoom : {0.1, 0.8, 1.2, 3.7}) {
    for (const Point anchor : anchors) {
      const Point under = view.sheetPoint(anchor);
      CanvasViewGeometry zoomed = view;
      // The new pan is worked out from the old view, whose zoom and pan still describe what lies
      // under the anchor.
      zoomed.pan = view.panZoomingAbout(newZoom, anchor);
      zoomed.zoom = newZoom;
      const Point after = zoomed.canvasPoint(under);
      EXPECT_NEAR(after.x, anchor.x, 1e-9) << newZoom;
      EXPECT_NEAR(after.y, anchor.y, 1e-9) << newZoom;
    }
  }
}

TEST(CanvasView, FirstFitNeedsRoomAndTheZoomBarFollowsTheWidth) {
  // The limits are exclusive: a canvas 96 wide or 190 high is refused, and one more point each way
  // is enough.
  EXPECT_FALSE(canFitInitialSheet({96, 500}));
  EXPECT_FALSE(canFitInitialSheet({500, 190}));
  EXPECT_TRUE(canFitInitialSheet({97, 191}));
  // The widths sit on both sides of the steps at 460 and 560.
  const std::pair<double, double> widths[] = {{459, 104}, {460, 120}, {559, 120}, {560, 160}};
  for (const auto& [canvas, slider] : widths)
    EXPECT_EQ(zoomBarSliderWidth(canvas), slider) << canvas;
}

TEST(WheelReading, NotchesAndPreciseDeltas) {
  struct Case {
    const char* name;
    WheelReading reading;
    ScrollInput expected;
  };
  // Angle deltas are divided by 6, so 120 gives 20 points. Pixel deltas, where present in a
  // precise reading, win: the 24 below would give 4, but the result is 5.
  const Case cases[] = {
      {"one notch of a wheel", {{0, 120}, {}, false, false, false}, {0, 20, false}},
      {"half a notch of a fine wheel", {{-60, 0}, {}, false, false, false}, {-10, 0, false}},
      {"a touchpad with pixel deltas", {{0, 40}, {3, -7}, true, true, false}, {3, -7, true}},
      {"a scroll phase alone marks it precise",
       {{0, 24}, {0, 5}, false, true, false},
       {0, 5, true}},
      {"a touchpad without pixel deltas", {{12, 0}, {}, true, false, false}, {2, 0, true}},
      {"Alt on X11: the swapped axes are swapped back",
       {{120, 0}, {}, false, false, true},
       {0, 20, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.reading.input(), c.expected) << c.name;
}

TEST(ScrolledView, PansZoomsAndReversesANotchedWheelSideways) {
  const CanvasViewGeometry view{{800, 700}, {384, 672}, 1.0, {0, 0}};
  const Point cursor{400, 350};  // the sheet's centre
  struct Case {
    const char* name;
    ScrollInput input;
    bool alt;
    bool shift;
    CanvasViewChange expected;
  };
  // With the cursor on the sheet's centre and no pan, zooming leaves the pan at zero, so the Alt
  // rows test the zoom factor alone. A notched sideways value is reversed there too: -100 becomes
  // exp(1), about 2.72. The clamped row would otherwise reach exp(10).
  const Case cases[] = {
      {"a wheel pans down", {0, 20, false}, false, false, {1, {0, 20}}},
      {"a notched wheel sideways pans the other way", {20, 0, false}, false, false, {1, {-20, 0}}},
      {"a touchpad sideways pans its own way", {20, 0, true}, false, false, {1, {20, 0}}},
      {"Shift turns a wheel's vertical notch sideways", {0, 20, false}, false, true, {1, {20, 0}}},
      {"Shift with a sideways wheel keeps the reversal",
       {20, 5, false},
       false,
       true,
       {1, {-20, 0}}},
      {"Shift on a touchpad pans both axes", {3, 4, true}, false, true, {1, {3, 4}}},
      {"Alt zooms by exp(v / 100)", {0, -1, true}, true, false, {std::exp(-0.01), {0, 0}}},
      {"Alt takes the larger axis", {-100, 30, false}, true, false, {std::exp(1.0), {0, 0}}},
      {"Alt zoom is clamped", {0, 1000, true}, true, false, {4, {0, 0}}},
  };
  for (const Case& c : cases) {
    const CanvasViewChange change = scrolledView(view, c.input, c.alt, c.shift, cursor);
    EXPECT_DOUBLE_EQ(change.zoom, c.expected.zoom) << c.name;
    EXPECT_DOUBLE_EQ(change.pan.width, c.expected.pan.width) << c.name;
    EXPECT_DOUBLE_EQ(change.pan.height, c.expected.pan.height) << c.name;
  }

  // Off the centre, Alt zooms about the cursor.
  const Point corner{100, 80};
  // The zoom becomes exp(0.5), about 1.65 and below the limit of 4, so the pan has to change to
  // hold the corner still.
  const CanvasViewChange zoomed = scrolledView(view, {0, 50, true}, true, false, corner);
  CanvasViewGeometry after = view;
  after.zoom = zoomed.zoom;
  after.pan = zoomed.pan;
  EXPECT_NEAR(after.canvasPoint(view.sheetPoint(corner)).x, corner.x, 1e-9);
  EXPECT_NEAR(after.canvasPoint(view.sheetPoint(corner)).y, corner.y, 1e-9);
}

}  // namespace
}  // namespace glimra
