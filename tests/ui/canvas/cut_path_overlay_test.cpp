#include "ui/canvas/cut_path_overlay.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "sheet_fixture.h"

namespace glimra {
namespace {

using testing::cutLayer;

// A sticker with two kiss layers, nested squares: on the column x = 100 of its placement,
// the outer layer's top side crosses at y = 60 and the inner one's at y = 80.
struct CutOverlayFixture : testing::SheetFixture {
  Uuid sticker, outer, inner, placed;

  void SetUp() override {
    StickerCutLayer outerLayer = cutLayer(square(0.1, 0.9), false);
    StickerCutLayer innerLayer = cutLayer(square(0.3, 0.7), false);
    outer = outerLayer.id;
    inner = innerLayer.id;
    sticker = addSticker(std::nullopt, {outerLayer, innerLayer});
    placed = place(sticker, {100, 100}, {100, 100});
  }

  QImage draw(double zoom) const {
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    CutPathOverlay{scene(), placements, zoom}.draw(painter);
    return image;
  }

  // The width of the line crossing the column x = 100 between `top` and `bottom`: the
  // coverage summed down the column, less the stroke's 0.85 opacity.
  static double lineWidth(const QImage& image, int top, int bottom) {
    double alpha = 0;
    for (int y = top; y <= bottom; ++y) alpha += qAlpha(image.pixel(100, y));
    return alpha / (255 * 0.85);
  }
};

TEST_F(CutOverlayFixture, SelectedLayerStandsOutAndWidthsHoldTheirScreenSize) {
  struct Case {
    const char* name;
    bool selected;
    std::optional<Uuid> selectedLayer;
    double zoom;
    double outerWidth;
    double innerWidth;
  };
  const Case cases[] = {
      {"not selected", false, std::nullopt, 1, 1.2, 1.2},
      {"selected, outer layer chosen", true, outer, 1, 2.88, 1.2},
      {"selected, no layer chosen", true, std::nullopt, 1, 2.88, 2.88},
      {"zoomed in", false, std::nullopt, 2, 0.6, 0.6},
      {"zoomed far out stops widening", false, std::nullopt, 0.05, 12, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    selection = c.selected ? std::set<Uuid>{placed} : std::set<Uuid>{};
    selectedCutLayerID = c.selectedLayer;
    const QImage image = draw(c.zoom);
    EXPECT_NEAR(lineWidth(image, 52, 68), c.outerWidth, 0.1);
    EXPECT_NEAR(lineWidth(image, 72, 88), c.innerWidth, 0.1);
  }
}

TEST_F(CutOverlayFixture, HiddenMissingAndPathEditedPlacementsShowNoLines) {
  const auto blank = [](const QImage& image) { return lineWidth(image, 0, 199) == 0; };
  ASSERT_FALSE(blank(draw(1)));

  pathEditStickerID = sticker;
  EXPECT_TRUE(blank(draw(1))) << "the path editor draws the edited sticker";
  pathEditStickerID.reset();

  editPlacement(placed, [](Placement& p) { p.visible = false; });
  EXPECT_TRUE(blank(draw(1)));

  editPlacement(placed, [](Placement& p) {
    p.visible = true;
    p.stickerID = Uuid::random();
  });
  EXPECT_TRUE(blank(draw(1)));
}

}  // namespace
}  // namespace glimra
