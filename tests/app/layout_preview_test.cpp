#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "app_fixture.h"
#include "library/image_cache.h"
#include "model/sticker_group.h"
#include "state/app_state.h"

namespace glimra::testing {
namespace {

// The preview a saved layout holds is drawn small: from the stickers' images the window has
// decoded already, not from their files read and decoded again.
TEST_F(AppFixture, TheSavedPreviewDrawsTheImagesTheWindowHasDecoded) {
  const QTemporaryDir folder;
  const QString blue = folder.filePath("blue.png");
  const QString green = folder.filePath("green.png");
  for (const auto& [path, colour] : {std::pair{blue, Qt::blue}, std::pair{green, Qt::green}}) {
    QImage image(400, 400, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "PNG"));
  }
  // The window's copy of the blue file: red, so that it tells itself apart from the file.
  QImage shown(64, 64, QImage::Format_ARGB32_Premultiplied);
  shown.fill(Qt::red);
  ImageCache::shared().insert(blue, shown);

  const auto app = makeApp();
  AppState& state = app->state();
  StickerGroup group{Uuid::random(), "Mine", StickerGroup::Kind::local, {}};
  std::vector<Placement> placements;
  for (const QString& path : {blue, green}) {
    Sticker sticker;
    sticker.id = Uuid::random();
    sticker.name = "Sticker";
    sticker.fileURL = path.toStdString();
    group.stickers.push_back(sticker);
    Placement placement;
    placement.id = Uuid::random();
    placement.stickerID = sticker.id;
    placement.position = {100, 100.0 + 200.0 * static_cast<double>(placements.size())};
    placement.size = {100, 100};
    placements.push_back(placement);
  }
  state.setLibrary({group});
  state.setPlacements(placements);

  const std::optional<QByteArray> png = state.sheetPreviewRenderer(state, 512)();
  ASSERT_TRUE(png);
  const QImage preview = QImage::fromData(*png, "PNG");
  ASSERT_FALSE(preview.isNull());
  const double scale = preview.width() / state.sheetSettings().sizePoints().width;
  const auto at = [&](Point point) {
    return preview.pixelColor(static_cast<int>(point.x * scale), static_cast<int>(point.y * scale));
  };
  EXPECT_EQ(at({100, 100}), QColor(Qt::red)) << "the window's copy";
  EXPECT_EQ(at({100, 300}), QColor(Qt::green)) << "read from its file, which the window lacks";
  ImageCache::shared().invalidate();
}

}  // namespace
}  // namespace glimra::testing
