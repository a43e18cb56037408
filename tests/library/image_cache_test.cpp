#include "library/image_cache.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

#include "library/library_test_support.h"
#include "support/event_wait.h"

namespace glimra {
namespace {

using testing::cachedImage;
using testing::writePng;

class ImageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }
  QString file(const QString& name) const { return folder.filePath(name); }

  QTemporaryDir folder;
};

TEST(ImageCacheDownscale, ShrinksToTheLongerSideAndNeverEnlarges) {
  struct Case {
    QSize source;
    QSize expected;
  };
  const Case cases[] = {
      {{100, 50}, {100, 50}},    {{512, 512}, {512, 512}},  {{1024, 256}, {512, 128}},
      {{1000, 333}, {512, 170}}, {{333, 1000}, {170, 512}}, {{1025, 1}, {512, 1}},
      {{20000, 1}, {512, 1}},  // a sliver keeps one pixel rather than vanishing
  };
  for (const Case& c : cases) {
    QImage source(c.source, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::red);
    const QImage result = ImageCache::downscaled(source, ImageCache::kMaximumDimension);
    EXPECT_EQ(result.size(), c.expected) << c.source.width() << "x" << c.source.height();
    if (c.source == c.expected) EXPECT_EQ(result.cacheKey(), source.cacheKey());
  }
  EXPECT_TRUE(ImageCache::downscaled(QImage(), 512).isNull());
}

TEST_F(ImageCacheTest, KeyNamesTheCleanPathModificationTimeAndSize) {
  const QString path = file("a.png");
  ASSERT_TRUE(writePng(path, 10, 10, Qt::red));
  const QString key = ImageCache::cacheKey(folder.path() + "/sub/../a.png");
  const qint64 size = QFile(path).size();
  EXPECT_EQ(key.toStdString(),
            (path + "|mtime=1700000000.000000000|size=" + QString::number(size)).toStdString());

  EXPECT_EQ(ImageCache::cacheKey(file("missing.png")).toStdString(),
            (file("missing.png") + "|mtime=0.0|size=0").toStdString());

  // Rewritten with another size, or only touched: a new key each time.
  ASSERT_TRUE(writePng(path, 40, 10, Qt::red));
  const QString resized = ImageCache::cacheKey(path);
  EXPECT_NE(resized, key);
  ASSERT_TRUE(writePng(path, 40, 10, Qt::red, QDateTime::fromSecsSinceEpoch(1700000001)));
  EXPECT_NE(ImageCache::cacheKey(path), resized);
}

TEST_F(ImageCacheTest, AHitHandsOutTheSameImageWithoutReadingTheFile) {
  ImageCache cache;
  const QString path = file("sticker.png");
  ASSERT_TRUE(writePng(path, 2000, 1000, Qt::red));
  const auto first = cachedImage(cache, path);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), QSize(512, 256));
  EXPECT_EQ(cache.entries().count(), 1u);
  EXPECT_EQ(cache.entries().totalCost(), 512 * 256 * 4);

  // Other bytes under the same size and time: the key is unchanged, so the copy in memory
  // is what every view gets, and the file is not read again (it no longer decodes).
  const qint64 size = QFile(path).size();
  {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(size, 'x'));
    ASSERT_TRUE(out.flush());
    ASSERT_TRUE(out.setFileTime(QDateTime::fromSecsSinceEpoch(1700000000),
                                QFileDevice::FileModificationTime));
  }
  const auto hit = testing::start(cache.image(path));
  ASSERT_TRUE(hit->finished) << "a hit answers at once";
  ASSERT_TRUE(hit->value && *hit->value);
  EXPECT_EQ((*hit->value)->cacheKey(), first->cacheKey());
}

TEST_F(ImageCacheTest, ARewrittenFileLoadsAgainUnderItsNewKey) {
  ImageCache cache;
  const QString path = file("sticker.png");
  ASSERT_TRUE(writePng(path, 64, 64, Qt::red));
  const auto before = cachedImage(cache, path);
  ASSERT_TRUE(before);

  ASSERT_TRUE(writePng(path, 64, 64, Qt::blue, QDateTime::fromSecsSinceEpoch(1700000100)));
  const auto after = cachedImage(cache, path);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->pixelColor(0, 0), QColor(Qt::blue));
  // The old entry stays until it is evicted.
  EXPECT_EQ(cache.entries().count(), 2u);
}

TEST_F(ImageCacheTest, UnreadableFilesGiveNothingAndAreNotRemembered) {
  ImageCache cache;
  const QString garbage = file("garbage.png");
  {
    QFile out(garbage);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("not an image at all");
  }
  EXPECT_FALSE(cachedImage(cache, file("missing.png")));
  EXPECT_FALSE(cachedImage(cache, garbage));
  EXPECT_EQ(cache.entries().count(), 0u);

  // Once the file is there, the next request reads it.
  ASSERT_TRUE(writePng(file("missing.png"), 8, 8, Qt::green));
  EXPECT_TRUE(cachedImage(cache, file("missing.png")));
}

TEST_F(ImageCacheTest, VectorFilesLoadLikeEverywhereElse) {
  ImageCache cache;
  const QString path = file("star.svg");
  {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">)"
              R"(<rect width="40" height="20" fill="#00ff00"/></svg>)");
  }
  const auto image = cachedImage(cache, path);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(512, 256));
  EXPECT_EQ(image->pixelColor(256, 128), QColor(0, 255, 0));
}

TEST_F(ImageCacheTest, InvalidateMakesTheNextRequestReadTheFileAgain) {
  ImageCache cache;
  const QString path = file("sticker.png");
  ASSERT_TRUE(writePng(path, 32, 32, Qt::red));
  const auto first = cachedImage(cache, path);
  ASSERT_TRUE(first);

  cache.invalidate();
  EXPECT_EQ(cache.entries().count(), 0u);
  EXPECT_EQ(cache.entries().totalCost(), 0);
  const auto again = cachedImage(cache, path);
  ASSERT_TRUE(again);
  EXPECT_NE(again->cacheKey(), first->cacheKey());
  EXPECT_EQ(cache.entries().count(), 1u);

  // A load already running when the cache is emptied may have read the old file: not kept.
  cache.invalidate();
  const auto running = testing::start(cache.image(file("sticker.png")));
  cache.invalidate();
  ASSERT_TRUE(QTest::qWaitFor([&] { return running->finished; }, testing::kEventWaitCapMs));
  EXPECT_TRUE(running->value && *running->value);
  EXPECT_EQ(cache.entries().count(), 0u);
}

TEST_F(ImageCacheTest, LoadingMoreFilesThanTheCountLimitEvictsTheOldest) {
  ImageCache cache(3);
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(writePng(file(QString::number(i) + ".png"), 4, 4, Qt::red));
    ASSERT_TRUE(cachedImage(cache, file(QString::number(i) + ".png")));
  }
  EXPECT_EQ(cache.entries().count(), 3u);
  EXPECT_FALSE(cache.entries().contains(ImageCache::cacheKey(file("0.png"))));
  EXPECT_TRUE(cache.entries().contains(ImageCache::cacheKey(file("3.png"))));
}

// Decoding and tracing use the application's image plugins and Qt's image thread pool: a
// program whose application object goes while the shared image cache or the shared tracer
// still works must still end, not crash or hang on its way out.
TEST_F(ImageCacheTest, AProgramEndingDuringSharedWorkEndsCleanly) {
  // Large enough for the work to use the image plugins and the image thread pool.
  const QString path = file("large.png");
  QImage large(1200, 900, QImage::Format_RGB32);
  large.fill(Qt::darkCyan);
  ASSERT_TRUE(large.save(path, "PNG"));

  for (const char* worker : {"cache", "trace"}) {
    SCOPED_TRACE(worker);
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(GLIMRA_SHARED_WORK_EXIT), {QString::fromLatin1(worker), path});
    // Far below the test's own time limit, so a hang fails here rather than timing out.
    const bool ended = program.waitForFinished(testing::kEventWaitCapMs);
    if (!ended) program.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
  }
}

TEST(ImageMemoryCache, KeepsWithinTheCountAndCostLimitsLeastRecentlyUsedFirst) {
  QImage thumbnail(512, 512, QImage::Format_ARGB32_Premultiplied);
  thumbnail.fill(Qt::red);
  const qint64 cost = ImageCache::cost(thumbnail);
  ASSERT_EQ(cost, 1024 * 1024);

  // The shared image's data is counted once per entry, as separate files would be.
  ImageMemoryCache byCost(ImageCache::kCountLimit, ImageCache::kTotalCostLimit);
  for (int i = 0; i <= 200; ++i) byCost.insert(QString::number(i), thumbnail, cost);
  EXPECT_EQ(byCost.count(), 200u);
  EXPECT_EQ(byCost.totalCost(), ImageCache::kTotalCostLimit);
  EXPECT_FALSE(byCost.contains("0"));

  ImageMemoryCache byCount(ImageCache::kCountLimit, ImageCache::kTotalCostLimit);
  const QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
  for (int i = 0; i <= 500; ++i) {
    byCount.insert(QString::number(i), pixel, 4);
    // Looking the first entry up keeps it in use.
    if (i > 0) EXPECT_TRUE(byCount.object("0")) << i;
  }
  EXPECT_EQ(byCount.count(), 500u);
  EXPECT_TRUE(byCount.contains("0"));
  EXPECT_FALSE(byCount.contains("1"));

  // Replacing an entry counts its cost once; one too costly for the whole cache is refused.
  byCount.insert("0", pixel, 8);
  EXPECT_EQ(byCount.totalCost(), 499 * 4 + 8);
  byCount.insert("huge", pixel, ImageCache::kTotalCostLimit + 1);
  EXPECT_FALSE(byCount.contains("huge"));
  EXPECT_EQ(byCount.count(), 500u);
}

}  // namespace
}  // namespace glimra
