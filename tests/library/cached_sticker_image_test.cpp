/*
 * Checks where a sticker image is placed in its view, and what the view shows while the image is
 * loading, cannot load, or has been rewritten on disk. Placement is tested as plain geometry. The
 * other cases point a real widget at a file in a temporary folder and run the event loop so that
 * the load can be delivered.
 */
#include "library/cached_sticker_image.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "library/library_test_support.h"
#include "support/event_wait.h"

namespace glimra {
namespace {

using Mode = CachedStickerImage::ContentMode;
using testing::writePng;

TEST(CachedStickerImage, PlacesTheImageByContentMode) {
  struct Case {
    Mode mode;
    bool preserve;
    QRectF expected;
  };
  // For a 200x100 image in a 100x100 frame, fit scales by 0.5 to 100x50 and centres it at y = 25.
  // Fill keeps scale 1 and centres the width at x = -50, overflowing both sides. Without the
  // proportions both modes stretch to the frame.
  const Case cases[] = {
      {Mode::fit, true, {0, 25, 100, 50}},
      {Mode::fill, true, {-50, 0, 200, 100}},
      {Mode::fit, false, {0, 0, 100, 100}},
      {Mode::fill, false, {0, 0, 100, 100}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CachedStickerImage::imageRect({200, 100}, {0, 0, 100, 100}, c.mode, c.preserve),
              c.expected);
  }
}

// Gives each test its own folder and cache, so entry counts start at zero. Views are locals of the
// test body and are destroyed before the cache handed to them.
class CachedStickerImageTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }

  QTemporaryDir folder;
  ImageCache cache;
};

TEST_F(CachedStickerImageTest, ShowsTheBusyIndicatorUntilTheImageArrives) {
  const QString path = folder.filePath("wide.png");
  ASSERT_TRUE(writePng(path, 200, 100, Qt::red));
  CachedStickerImage view(path, Mode::fit, true, nullptr, cache);
  view.resize(100, 100);
  // Checked before the event loop has run.
  EXPECT_TRUE(view.isShowingBusyIndicator());
  view.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.image().has_value(); }, testing::kEventWaitCapMs));

  const QImage shown = view.grab().toImage();
  // The fitted image covers y from 25 to 75, so the centre is red and a point at y = 5 lies above
  // it.
  EXPECT_EQ(shown.pixelColor(50, 50), QColor(Qt::red));
  EXPECT_NE(shown.pixelColor(50, 5), QColor(Qt::red)) << "fitted inside the frame";
}

TEST_F(CachedStickerImageTest, AFileThatCannotLoadKeepsTheIndicator) {
  CachedStickerImage view(folder.filePath("missing.png"), Mode::fill, true, nullptr, cache);
  view.resize(40, 40);
  view.show();
  // A failed load gives no condition to wait for, hence a fixed time.
  QTest::qWait(200);
  EXPECT_TRUE(view.isShowingBusyIndicator());
  EXPECT_EQ(cache.entries().count(), 0u);
}

TEST_F(CachedStickerImageTest, ARewrittenFileIsShownAnewWhileInvalidatingKeepsTheShownImage) {
  const QString path = folder.filePath("sticker.png");
  ASSERT_TRUE(writePng(path, 64, 64, Qt::red));
  CachedStickerImage view(path, Mode::fill, true, nullptr, cache);
  view.resize(64, 64);
  view.show();
  // Until its window is exposed a repaint paints nothing, and the key is rechecked when painting.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.image().has_value(); }, testing::kEventWaitCapMs));

  // Empties the cache but leaves the file alone, so its key is unchanged and the repaint has no
  // cause to drop the picture.
  cache.invalidate();
  view.repaint();
  ASSERT_TRUE(view.image());
  EXPECT_EQ(view.image()->pixelColor(0, 0), QColor(Qt::red));

  // The later modification time changes the key even if both files have the same size in bytes.
  ASSERT_TRUE(writePng(path, 64, 64, Qt::blue, QDateTime::fromSecsSinceEpoch(1700000100)));
  view.repaint();
  // A new key drops the old picture at once: the placeholder shows until the new one is
  // loaded, unless the worker was quick enough to hand it over within the same paint.
  EXPECT_TRUE(view.isShowingBusyIndicator() ||
              (view.image() && view.image()->pixelColor(0, 0) == QColor(Qt::blue)))
      << "the old file's picture is still shown";
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.image().has_value(); }, testing::kEventWaitCapMs));
  EXPECT_EQ(view.image()->pixelColor(0, 0), QColor(Qt::blue));
}

}  // namespace
}  // namespace glimra
