#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include "canvas_state_fixture.h"
#include "geometry/deferred_cut_resolver.h"
#include "library/image_cache.h"
#include "model/sheet_scene.h"
#include "model/sheet_units.h"
#include "render/render_test_support.h"
#include "support/event_wait.h"
#include "support/geometry_test_support.h"
#include "support/held_workers.h"
#include "support/stroke_profile.h"
#include "ui/canvas/placement_images.h"
#include "ui/canvas/placement_tiles.h"

namespace glimra {
namespace {

struct PlacementTilesTest : testing::CanvasStateFixture {
  ImageCache cache;
  PlacementImages images{cache};
  PlacementTiles tiles;
  DeferredCutResolver immediateCuts{nullptr};

  CanvasViewGeometry viewAt(double zoom) const {
    return {{800, 700}, {state.sheetWidthPx(), state.sheetHeightPx()}, zoom, {}};
  }

  // The canvas of 800 x 700 points at `zoom`, `ratio` device pixels a point; the stickers'
  // artwork alone unless `withCuts`.
  QImage paint(PlacementTiles& drawing, double zoom = 1, int ratio = 1, bool withCuts = true,
               DeferredCutResolver* cuts = nullptr) {
    if (!cuts) cuts = &immediateCuts;
    const SheetScene scene = state.sheetScene();
    QImage picture(800 * ratio, 700 * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    const CanvasViewGeometry view = viewAt(zoom);
    const PlacementTiles::Target target{
        view, qreal(ratio), Appearance::light, true, QRegion(0, 0, 800, 700), *cuts};
    QPainter painter(&picture);
    drawing.draw(painter, PlacementTiles::Layer::content, scene, images, target);
    if (withCuts) drawing.draw(painter, PlacementTiles::Layer::cuts, scene, images, target);
    return picture;
  }
};

// The canvas's painting never waits for a cut: while the resolution is held on its worker, the
// outline as drawn stands in, then the last cut landed; each cut is drawn once it lands, by
// the next paint, without anything else told.
TEST_F(PlacementTilesTest, PaintingDrawsWhatStandsInForACutUntilItLands) {
  const Uuid id =
      addSticker(std::nullopt, {testing::cutLayer(testing::SheetFixture::square(0.25, 0.75))});
  place(id, {200, 200}, {160, 160});
  const auto setMargin = [&](double marginMM) {
    state.updateSticker(id, [&](Sticker& s) { s.cutLayers[0].cutMarginMM = marginMM; });
    tiles.stickersMayHaveChanged();
  };
  // Resolved as it is drawn: only once the deferred resolution has landed, as the resolved
  // cuts are kept for the whole process.
  const auto resolvedAtOnce = [&] {
    PlacementTiles fresh;
    return paint(fresh);
  };

  QThreadPool pool;
  pool.setMaxThreadCount(1);
  DeferredCutResolver cuts(&pool);
  QSignalSpy landed(&cuts, &DeferredCutResolver::landed);
  // What the canvas draws while the cut is held, and once it has landed.
  const auto heldThenLanded = [&] {
    std::pair<QImage, QImage> drawn;
    {
      testing::HeldWorkers held(pool);
      drawn.first = paint(tiles, 1, 1, true, &cuts);
    }
    EXPECT_TRUE(landed.wait(testing::kEventWaitCapMs));
    drawn.second = paint(tiles, 1, 1, true, &cuts);
    return drawn;
  };

  setMargin(0);
  const QImage drawnOutline = resolvedAtOnce();
  setMargin(2);
  const auto [beforeLittle, grownLittle] = heldThenLanded();
  EXPECT_EQ(beforeLittle, drawnOutline);
  EXPECT_EQ(grownLittle, resolvedAtOnce());
  EXPECT_NE(grownLittle, drawnOutline);

  setMargin(4);
  const auto [beforeMore, grownMore] = heldThenLanded();
  EXPECT_EQ(beforeMore, grownLittle);
  EXPECT_EQ(grownMore, resolvedAtOnce());
  EXPECT_NE(grownMore, grownLittle);
}

// A picture that would hold the window (a sticker's artwork and cut lines zoomed in to more
// than a million pixels) is drawn on the pool, and what the canvas showed of the placement
// stays until the new one is there: selecting it shows its cut unhighlighted meanwhile, never
// a gap. What lands is what the window's thread would have drawn.
TEST_F(PlacementTilesTest, ALargePictureIsDrawnOnThePoolWhileTheLastOneShows) {
  const Uuid id =
      addSticker(std::nullopt, {testing::cutLayer(testing::SheetFixture::square(0.1, 0.9))});
  // Its cut's top left corner in the middle of the canvas.
  const Uuid placed =
      place(id, {state.sheetWidthPx() / 2 + 110, state.sheetHeightPx() / 2 + 110}, {320, 320});
  QThreadPool pool;
  pool.setMaxThreadCount(1);
  QObject context;
  int landed = 0;
  PlacementTiles elsewhere(&pool, &context, [&] { ++landed; });
  PlacementTiles here;
  const double zoom = 4;  // 1,280 pixels a side

  const QImage unselected = paint(here, zoom);
  {
    testing::HeldWorkers held(pool);
    EXPECT_NE(paint(elsewhere, zoom), unselected) << "drawn on the window's thread";
    EXPECT_TRUE(elsewhere.isDrawingElsewhere());
  }
  QTRY_VERIFY_WITH_TIMEOUT(!elsewhere.isDrawingElsewhere(), testing::kEventWaitCapMs);
  EXPECT_EQ(landed, 2) << "the artwork and the cut lines";
  EXPECT_EQ(paint(elsewhere, zoom), unselected);

  state.setSelection({placed});
  const QImage selected = paint(here, zoom);
  ASSERT_NE(selected, unselected);
  {
    testing::HeldWorkers held(pool);
    EXPECT_EQ(paint(elsewhere, zoom), unselected);
  }
  QTRY_VERIFY_WITH_TIMEOUT(!elsewhere.isDrawingElsewhere(), testing::kEventWaitCapMs);
  EXPECT_EQ(paint(elsewhere, zoom), selected);
}

// The artwork cropped to its cut is clipped to the cut outlines grown, which for a detailed
// drawing takes far longer than a paint may: its picture and clip are worked out on the pool,
// and the clip is known for clicks only once they have landed. What lands is what the
// window's thread would have drawn.
TEST_F(PlacementTilesTest, TheClipOfArtworkCroppedToItsCutIsWorkedOutOnThePool) {
  const Uuid id = addSticker(writeImage("round.png", QColor(40, 60, 220)),
                             {testing::cutLayer(testing::circlePath(), true)}, true);
  const Uuid placed = place(id, {200, 200}, {160, 160});
  paint(tiles);  // asks for the image
  QTRY_VERIFY_WITH_TIMEOUT(images.isSettled(), testing::kEventWaitCapMs);
  QThreadPool pool;
  pool.setMaxThreadCount(1);
  QObject context;
  PlacementTiles elsewhere(&pool, &context, [] {});
  const QImage here = paint(tiles);
  {
    testing::HeldWorkers held(pool);
    paint(elsewhere);
    EXPECT_FALSE(elsewhere.knownArtworkClip(placement(placed), state.sticker(id)));
  }
  QTRY_VERIFY_WITH_TIMEOUT(!elsewhere.isDrawingElsewhere(), testing::kEventWaitCapMs);
  const std::optional<QPainterPath> clip =
      elsewhere.knownArtworkClip(placement(placed), state.sticker(id));
  ASSERT_TRUE(clip);
  EXPECT_EQ(*clip, tiles.knownArtworkClip(placement(placed), state.sticker(id)));
  EXPECT_EQ(paint(elsewhere), here);
}

// A resize drag passes many sizes: the pictures of the sizes no placement shows any more are
// given up before they are drawn, so that the pool draws the size the drag ends on next.
TEST_F(PlacementTilesTest, PicturesOfSizesADragWentPastAreGivenUp) {
  const Uuid id =
      addSticker(std::nullopt, {testing::cutLayer(testing::SheetFixture::square(0.1, 0.9))});
  const Uuid placed = place(id, {state.sheetWidthPx() / 2, state.sheetHeightPx() / 2}, {320, 320});
  QThreadPool pool;
  pool.setMaxThreadCount(1);
  QObject context;
  int landed = 0;
  PlacementTiles elsewhere(&pool, &context, [&] { ++landed; });
  {
    testing::HeldWorkers held(pool);
    for (const double side : {320, 330, 340, 350}) {
      state.updatePlacements([&](std::vector<Placement>& placements) {
        for (Placement& p : placements) {
          if (p.id == placed) p.size = {side, side};
        }
      });
      paint(elsewhere, 4);
    }
  }
  QTRY_VERIFY_WITH_TIMEOUT(!elsewhere.isDrawingElsewhere(), testing::kEventWaitCapMs);
  EXPECT_EQ(landed, 2) << "the artwork and the cut lines of the last size only";
  PlacementTiles here;
  EXPECT_EQ(paint(elsewhere, 4), paint(here, 4));
}

// A placement whose picture would be larger than a picture may be (a sticker larger than the
// sheet at the highest zoom on a dense screen) is kept as a picture of fewer pixels a point,
// not drawn afresh at every paint.
TEST_F(PlacementTilesTest, APictureLargerThanAllowedIsKeptWithFewerPixels) {
  const Uuid id = addSticker(writeImage("large.png", QColor(40, 180, 60)),
                             {testing::cutLayer(testing::SheetFixture::square(0.1, 0.9))});
  place(id, {state.sheetWidthPx() / 2, state.sheetHeightPx() / 2}, {1050, 1050});
  paint(tiles, 4);  // asks for the image
  QTRY_VERIFY_WITH_TIMEOUT(images.isSettled(), testing::kEventWaitCapMs);
  const QImage canvas = paint(tiles, 4);
  EXPECT_GE(tiles.tileCount(), 2u) << "its artwork and cut lines, 4,200 pixels a side";
  EXPECT_EQ(canvas.pixel(400, 350), qRgb(40, 180, 60));
}

// A layout of 100,000 copies of four stickers with peel tabs, one of them selected: the
// copies share the cut lines, the tab and the pictures worked out for their look, so that a
// paint works each out once, not once per placement.
TEST_F(PlacementTilesTest, CopiesOfAStickerShareTheirShapeAndPictures) {
  std::vector<Uuid> stickers;
  for (int i = 0; i < 4; ++i) {
    StickerCutLayer outline = testing::cutLayer(testing::circlePath(), true);
    outline.cutMarginMM = 1;
    stickers.push_back(addSticker(std::nullopt, {outline}));
  }
  std::vector<Placement> placements;
  QRandomGenerator random(3);
  for (int i = 0; i < 100000; ++i) {
    Placement placement = testing::SheetFixture::makePlacement(
        stickers[static_cast<std::size_t>(i % 4)],
        {20 + random.bounded(340.0), 20 + random.bounded(620.0)}, {30, 30});
    placement.peelTab = PeelTab{};
    placements.push_back(placement);
  }
  state.setPlacements(placements);
  state.setSelection({placements[4].id});

  paint(tiles);
  EXPECT_EQ(tiles.shapeCount(), 4u);
  EXPECT_EQ(tiles.tileCount(), 4u + 5u) << "four looks, the selected copy's cuts highlighted";

  // The copies of one sticker go: so do their shape and pictures, and what is drawn with
  // the pictures kept is what is drawn afresh.
  std::erase_if(placements, [&](const Placement& p) { return p.stickerID == stickers[1]; });
  state.setPlacements(placements);
  tiles.prune(state.placements());
  EXPECT_EQ(tiles.shapeCount(), 3u);
  PlacementTiles fresh;
  EXPECT_EQ(paint(tiles), paint(fresh));
  EXPECT_EQ(tiles.tileCount(), 3u + 4u);
}

// A drawing zoomed in is drawn afresh at the canvas's zoom once it has arrived: enlarged to 80
// mm and shown at 400 % on a screen of two device pixels a point, its 0.3 mm line is some 57
// pixels wide with sharp edges, where its thumbnail of 512 pixels, stretched almost five
// times, showed each edge several pixels of grey.
TEST_F(PlacementTilesTest, AZoomedInDrawingIsDrawnAtTheZoom) {
  const Uuid drawing = addSticker(testing::thinStrokeDrawingPath().toStdString(), {});
  const double width = 80 / kMMPerInch * kSheetPointsPerInch;
  place(drawing, {192, 336}, {width, width * 9 / 13});
  const auto paintWhenSettled = [&] {
    paint(tiles, 4, 2);  // asks for what it lacks
    QTRY_VERIFY_WITH_TIMEOUT(images.isSettled(), testing::kEventWaitCapMs);
  };
  // Across the line down the middle, at the canvas's centre.
  const auto across = [](const QImage& canvas) {
    return testing::StrokeProfile::across(canvas, 700, 680, 920);
  };
  paintWhenSettled();  // the thumbnail arrives
  const testing::StrokeProfile stretched = across(paint(tiles, 4, 2));
  paintWhenSettled();  // the drawing at the zoom arrives
  const testing::StrokeProfile sharp = across(paint(tiles, 4, 2));
  EXPECT_GT(stretched.blurred, 5) << "the thumbnail showed as sharp already";
  EXPECT_LT(sharp.darkest, 40);
  EXPECT_NEAR(sharp.dark, 57, 2);
  EXPECT_LE(sharp.blurred, 3);
  // At 100 % the thumbnail is as sharp as the canvas shows: nothing is drawn afresh.
  PlacementTiles fresh;
  paint(fresh, 1);
  EXPECT_TRUE(images.isSettled());
}

// The canvas draws a drawing where its knife runs, as the print does: from the user units of
// its cut (without a view box, in mm, too) and stretched over a box out of its proportion, from
// its thumbnail and drawn afresh at the zoom alike. Each side within 0.1 mm.
TEST_F(PlacementTilesTest, DrawsADrawingWhereItsCutIs) {
  const double mm = kSheetPointsPerInch / kMMPerInch;
  const std::string path = folder.filePath("drawing.svg").toStdString();
  {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(testing::ellipseWithoutViewBox("13mm", "9mm", 23.0315, 15.9449));
  }
  const Sticker drawing = testing::drawingWithItsCut(path);
  const Uuid sticker = addSticker(path, drawing.cutLayers);
  const Point centre{state.sheetWidthPx() / 2, state.sheetHeightPx() / 2};
  const struct {
    Size box;
    double zoom;
  } cases[] = {
      {{80 * mm, 80 * mm * 9 / 13}, 1},
      {{60 * mm, 60 * mm}, 1},
      {{60 * mm, 60 * mm}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoom);
    state.setPlacements({});
    const Uuid id = place(sticker, centre, c.box);
    paint(tiles, c.zoom, 2, false);  // asks for the pictures it lacks
    QTRY_VERIFY_WITH_TIMEOUT(images.isSettled(), testing::kEventWaitCapMs);
    const QImage canvas = paint(tiles, c.zoom, 2, false);
    const Point origin = viewAt(c.zoom).sheetOrigin();
    const QRectF knife = testing::knifeOnSheet(drawing, placement(id));
    const QRectF ink = testing::inkOnSheet(canvas, knife.adjusted(-20, -20, 20, 20), 2 * c.zoom,
                                           QPointF(origin.x, origin.y) * 2);
    EXPECT_TRUE(testing::sidesWithin(ink, knife, 0.1 * mm));
  }
}

}  // namespace
}  // namespace glimra
