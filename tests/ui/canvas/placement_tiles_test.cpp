#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include "canvas_state_fixture.h"
#include "library/image_cache.h"
#include "model/sheet_scene.h"
#include "support/geometry_test_support.h"
#include "ui/canvas/placement_images.h"
#include "ui/canvas/placement_tiles.h"

namespace glimra {
namespace {

struct PlacementTilesTest : testing::CanvasStateFixture {
  ImageCache cache;
  PlacementImages images{cache};
  PlacementTiles tiles;

  QImage paint(PlacementTiles& drawing) {
    const SheetScene scene = state.sheetScene();
    QImage picture(800, 700, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    const CanvasViewGeometry view{{800, 700}, {state.sheetWidthPx(), state.sheetHeightPx()}, 1, {}};
    const PlacementTiles::Target target{view, 1, Appearance::light, true, QRegion(picture.rect())};
    QPainter painter(&picture);
    drawing.draw(painter, PlacementTiles::Layer::content, scene, images, target);
    drawing.draw(painter, PlacementTiles::Layer::cuts, scene, images, target);
    return picture;
  }
};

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

}  // namespace
}  // namespace glimra
