/*
 * Renders a placement's content into a transparent image and samples single pixels. What appears
 * depends on the sticker first, and on the artwork only when the sticker names a file.
 */
#include "ui/canvas/placement_content_view.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "sheet_fixture.h"
#include "ui/kit/color.h"

namespace glimra {
namespace {

struct PlacementContentFixture : testing::SheetFixture {
  QImage draw(const Uuid& placementID, const QImage& artwork) const {
    const Placement& p = placement(placementID);
    QImage image(static_cast<int>(p.size.width), static_cast<int>(p.size.height),
                 QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PlacementContentView{scene(), p}.paint(painter, artwork, Appearance::light);
    return image;
  }
};

TEST_F(PlacementContentFixture, ImageWhenTheStickerHasOneElseAPlaceholderTile) {
  QImage artwork(10, 10, QImage::Format_ARGB32);
  artwork.fill(Qt::blue);
  const QColor mist = Color::placeholderMist().resolved(Appearance::light);

  const Uuid withImage = place(addSticker("/some/file.png", {}), {50, 50}, {100, 80});
  // The 10 x 10 artwork must be scaled to the 100 x 80 placement for blue to reach x = 20.
  EXPECT_EQ(draw(withImage, artwork).pixelColor(20, 10), QColor(Qt::blue));
  EXPECT_EQ(qAlpha(draw(withImage, QImage()).pixel(20, 10)), 0) << "nothing while loading";

  const Uuid withoutFile = place(addSticker(std::nullopt, {}), {50, 50}, {100, 80});
  // Artwork is passed here too, so the tile comes from the sticker lacking a file, not from an
  // empty image; the orphan below has no sticker at all.
  EXPECT_EQ(draw(withoutFile, artwork).pixelColor(20, 10), mist);

  const Uuid orphan = place(Uuid::random(), {50, 50}, {100, 80});
  EXPECT_EQ(draw(orphan, artwork).pixelColor(20, 10), mist);
  EXPECT_EQ(qAlpha(draw(orphan, artwork).pixel(0, 0)), 0) << "rounded corners";
}

}  // namespace
}  // namespace glimra
