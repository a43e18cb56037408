/*
 * Checks the handles and outlines drawn over a sticker while its cut path is edited: where the
 * bounding box and its knob lie, which placement is edited and which other layers appear. The
 * geometry is computed from a bare edit context; the remaining tests put stickers into a state,
 * choose the edited one through the edit session and let `editContext()` or `draw()` look it up.
 * Sheet positions reach the screen multiplied by the zoom of 2 and moved by (10, 20). Drawing goes
 * onto a black image, so that whatever is painted in another colour can be found by its pixels.
 */
#include "ui/canvas/viewport_cut_path_editor_chrome.h"

#include <gtest/gtest.h>

#include <QImage>
#include <numbers>

#include "canvas_state_fixture.h"
#include "geometry/deferred_cut_resolver.h"

namespace glimra {
namespace {

using Chrome = ViewportCutPathEditorChrome;

// Fills in just the screen placement and the path, which is all that `bboxGeometry` needs here;
// the sheet's own placement keeps its default values.
Chrome::EditContext contextOf(CutPath path, Point position, Size size, double rotation) {
  Chrome::EditContext context;
  context.screenPlacement.position = position;
  context.screenPlacement.size = size;
  context.screenPlacement.rotation = rotation;
  context.displayPath = std::move(path);
  return context;
}

// The path takes the middle half of a 200 x 100 box, so it reaches 50 to the sides and 25 up and
// down. The outset of 6 is the same on both axes whatever the box's shape, giving corners (44, 69)
// and (156, 131), and the knob stands another 26 above the top edge at y 43. Screen y grows
// downwards, so a quarter turn takes the knob from above the centre to its right.
TEST(ViewportCutPathEditorChrome, TheBoundingBoxIsOutsetInScreenPointsAndTurned) {
  const Chrome::Metrics metrics;
  const auto box = Chrome::bboxGeometry(
      contextOf(testing::SheetFixture::square(0.25, 0.75), {100, 100}, {200, 100}, 0), metrics);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->corners[0], (Point{100 - 50 - 6, 100 - 25 - 6}));
  EXPECT_EQ(box->corners[2], (Point{100 + 50 + 6, 100 + 25 + 6}));
  EXPECT_EQ(box->center, (Point{100, 100}));
  EXPECT_EQ(box->rotateKnob, (Point{100, 100 - 31 - 26}));

  const auto turned = Chrome::bboxGeometry(contextOf(testing::SheetFixture::square(0.25, 0.75),
                                                     {100, 100}, {200, 100}, std::numbers::pi / 2),
                                           metrics);
  ASSERT_TRUE(turned);
  EXPECT_NEAR(turned->rotateKnob.x, 100 + 31 + 26, 1e-9) << "the knob turns with the placement";
  EXPECT_NEAR(turned->rotateKnob.y, 100, 1e-9);

  const CutPath single{{Subpath::fromPoints({{0.5, 0.5}}, false)}};
  const CutPath flat{{Subpath::fromPoints({{0.1, 0.5}, {0.9, 0.5}}, false)}};
  // A single point has no extent at all and the flat line has a width but no height. Either gives
  // no box, although the outset alone would lend it some size.
  for (const CutPath& path : {single, flat}) {
    EXPECT_FALSE(Chrome::bboxGeometry(contextOf(path, {0, 0}, {100, 100}, 0), metrics));
  }
}

// Because the resolver answers within the call, one `draw` already contains the outlines with
// their margins and the image can be probed straight away.
struct EditorChromeFixture : testing::CanvasStateFixture {
  DeferredCutResolver cuts{nullptr};  // answers at once
};

TEST_F(EditorChromeFixture, EditsTheNamedPlacementElseTheFirstOfTheSticker) {
  const Uuid sticker =
      addSticker(std::nullopt, {testing::cutLayer(testing::SheetFixture::square(0.2, 0.8))});
  const Uuid other = addSticker(std::nullopt, {testing::cutLayer(CutPath::unitRectangle())});
  // Placed ahead of the others, so the fallback has to look for the first placement of the edited
  // sticker and not simply the first on the sheet.
  place(other, {50, 50}, {40, 40});
  const Uuid first = place(sticker, {100, 100}, {80, 80});
  const Uuid second = place(sticker, {300, 300}, {80, 80});
  const CanvasInteraction::Fields fields;
  // Built once, before any editing starts. The later calls give new answers because the session is
  // read on each `editContext()`.
  const Chrome chrome{state, fields, std::nullopt, {10, 20}, 2, {}, {}, nullptr, cuts};
  EXPECT_FALSE(chrome.editContext()) << "no path editing";

  state.editSession().setPathEditStickerID(sticker);
  state.editSession().setPathEditPlacementID(second);
  auto context = chrome.editContext();
  ASSERT_TRUE(context);
  EXPECT_EQ(context->placement.id, second);
  // The sheet position (300, 300) becomes 300 x 2 + 10 = 610 and 300 x 2 + 20 = 620.
  EXPECT_EQ(context->screenPlacement.position, (Point{610, 620}));
  EXPECT_EQ(context->screenPlacement.size, (Size{160, 160}));
  EXPECT_EQ(context->displayPath, testing::SheetFixture::square(0.2, 0.8));

  state.editSession().setPathEditPlacementID(Uuid::random());
  context = chrome.editContext();
  ASSERT_TRUE(context);
  EXPECT_EQ(context->placement.id, first) << "a vanished placement falls back to the first";

  // Drawn: a white corner anchor with the cut colour around it, where the node lies.
  QImage image(800, 800, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&image);
  chrome.draw(painter);
  painter.end();
  // The box is centred on (210, 220) and 160 wide, so it starts at (130, 140) and the node at 0.2
  // lies 32 further in, at (162, 172).
  const Point node = context->screenPlacement.sheetPoint({0.2, 0.2});
  EXPECT_EQ(QColor(image.pixel(int(node.x), int(node.y))), QColor(Qt::white));
}

// The other visible layers are drawn faintly as they will be cut, their margin applied, and
// whole where they reach past the edited path; hidden ones are not drawn.
TEST_F(EditorChromeFixture, DrawsTheOtherVisibleLayersAsTheyWillBeCut) {
  StickerCutLayer grown = testing::cutLayer(testing::SheetFixture::square(0.4, 0.6));
  grown.cutMarginMM = 2;
  StickerCutLayer hidden = testing::cutLayer(testing::SheetFixture::square(0.1, 0.9));
  hidden.visible = false;
  StickerCutLayer outer = testing::cutLayer(CutPath::unitRectangle());
  outer.cutMarginMM = 2;
  const Uuid sticker = addSticker(
      std::nullopt,
      {testing::cutLayer(testing::SheetFixture::square(0.2, 0.8)), grown, hidden, outer});
  place(sticker, {100, 100}, {80, 80});
  state.editSession().setPathEditStickerID(sticker);
  const CanvasInteraction::Fields fields;
  const Chrome chrome{state, fields, std::nullopt, {10, 20}, 2, {}, {}, nullptr, cuts};

  QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&image);
  chrome.draw(painter);
  painter.end();
  // Along the row through the box's centre (y 220): the box spans x 130...290, the grown
  // layer's left edge stands 2 mm (about 15 points at this zoom) left of x 194, the outer
  // layer's as far left of x 130, and the hidden layer's would be at x 146.
  const auto drawnBetween = [&](int from, int to) {
    // Both ends are included, and a pixel counts as soon as it differs from black, so faint lines
    // are found too.
    for (int x = from; x <= to; ++x) {
      if (QColor(image.pixel(x, 220)) != QColor(Qt::black)) return true;
    }
    return false;
  };
  // At 96 points to the inch, 2 mm is 7.56 points, or 15.1 at zoom 2. The grown edge is therefore
  // near x 179 and the outer one near x 115, each inside its range. The edited path's own left
  // side is at 130 + 0.2 x 160 = 162, outside the four ranges, so it cannot be mistaken for
  // another layer.
  EXPECT_TRUE(drawnBetween(176, 182)) << "the margin grows the other layer";
  EXPECT_FALSE(drawnBetween(190, 198)) << "the other layer's own path is not drawn";
  EXPECT_FALSE(drawnBetween(143, 149)) << "a hidden layer is not drawn";
  EXPECT_TRUE(drawnBetween(110, 122)) << "a layer reaching past the edited path is drawn whole";
}

}  // namespace
}  // namespace glimra
