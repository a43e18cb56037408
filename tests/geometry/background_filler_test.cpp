/*
 * Tests filling behind artwork with a colour along a cut path, and cutting a subject out of its
 * background. Inputs are written to a temporary directory, the filler or remover writes out.png
 * beside them, and pixels are read back from that file; loadImage and maskedImage are called
 * directly instead. File removal is driven to completion by runInRealTime and reports errors in
 * its outcome, while fill and maskedImage throw.
 */
#include "geometry/background_filler.h"

#include <gtest/gtest.h>
#include <QPainter>
#include <QTemporaryDir>

#include "geometry/background_remover.h"
#include "platform/file_io.h"
#include "support/subject_composites.h"
#include "support/virtual_time_runner.h"

namespace glimra {
namespace {

class BackgroundTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so no out.png carries over from one test to
  // another.
  QTemporaryDir dir;

  // A transparent 100 x 50 image with an opaque blue square in its middle.
  QString artwork() {
    QImage image(100, 50, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    // The temporary painter is destroyed at the end of this statement, so painting has ended
    // before the save.
    QPainter(&image).fillRect(40, 15, 20, 20, Qt::blue);
    const QString path = dir.filePath("art.png");
    EXPECT_TRUE(image.save(path));
    return path;
  }
  QImage result() const { return QImage(dir.filePath("out.png")); }
};

// Corners are fractions of the image size with y running down; values below 0 or above 1 lie
// outside the image.
CutPath rectangle(double left, double top, double right, double bottom) {
  return CutPath{
      {Subpath::fromPoints({{left, top}, {right, top}, {right, bottom}, {left, bottom}}, true)}};
}

TEST_F(BackgroundTest, FillGrowsTheCanvasToThePath) {
  const QString out = dir.filePath("out.png");
  using R = BackgroundFiller::Result;
  // Each result lists image size, canvas size, then left and bottom offsets. A left edge of -0.102
  // is 10.2 px of 100 and rounds up to 11 columns; a path short of the image never shrinks the
  // canvas. No path and an empty path both colour the whole image.
  const std::pair<std::optional<CutPath>, R> cases[] = {
      {std::nullopt, R{100, 50, 100, 50, 0, 0}},
      {CutPath{}, R{100, 50, 100, 50, 0, 0}},
      {rectangle(-0.102, 0, 1, 1), R{100, 50, 111, 50, 11, 0}},  // 10.2 px past the left edge
      {rectangle(0, 0, 0.995, 1), R{100, 50, 100, 50, 0, 0}},    // 0.5 px short of the right
      {rectangle(0, -0.1, 1, 1.2), R{100, 50, 100, 65, 0, 10}},  // 5 px above, 10 below
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(BackgroundFiller::fill(artwork(), out, Qt::red, path), expected);
    const QImage image = result();
    EXPECT_EQ(image.size(), QSize(expected.canvasWidth, expected.canvasHeight));
    // The artwork sits over the colour, moved by the growth on the left and the top.
    const int top = expected.canvasHeight - expected.imageHeight - expected.bottomOffset;
    // In the last case top is 65 - 50 - 10 = 5, so the square's centre, (50, 25) in the artwork,
    // is found at (50, 30).
    EXPECT_EQ(image.pixelColor(expected.leftOffset + 50, top + 25), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(expected.leftOffset + 5, top + 25), QColor(Qt::red));
  }
  // The file still holds the last case, so the case that grows upwards must stay last.
  const QImage grown = result();
  EXPECT_EQ(grown.pixelColor(50, 2), QColor(Qt::red));  // inside the path, above the image
}

TEST_F(BackgroundTest, NestedSubpathsFillOnlyTheRing) {
  CutPath ring = rectangle(0, 0, 1, 1);
  // Both rectangles run the same way round, so a nonzero winding rule would fill the hole; the
  // expected gap needs even-odd filling.
  ring.subpaths.push_back(rectangle(0.25, 0.25, 0.75, 0.75).subpaths.front());
  BackgroundFiller::fill(artwork(), dir.filePath("out.png"), Qt::red, ring);
  EXPECT_EQ(result().pixelColor(10, 25), QColor(Qt::red));
  EXPECT_EQ(result().pixelColor(30, 25).alpha(), 0);  // inside the hole, beside the artwork
}

TEST_F(BackgroundTest, FailuresSpeakToTheUser) {
  writeFileAtomically(dir.filePath("junk.png"), "not an image");
  try {
    BackgroundFiller::fill(dir.filePath("junk.png"), dir.filePath("out.png"), Qt::red,
                           std::nullopt);
    FAIL();
  } catch (const BackgroundFiller::Failure& failure) {
    EXPECT_STREQ(failure.what(), "Could not read the source image.");
  }
  const auto unreadable = testing::runInRealTime(BackgroundRemover::removeBackground(
      dir.filePath("junk.png"), dir.filePath("out.png"), testing::sharedSubjectSegmenter()));
  EXPECT_EQ(unreadable.error, "Could not read the source image.");

  // Whether a plain picture has a subject is the real network's answer to give.
  if (testing::runsOnStandInSubjectNetwork()) return;
  QImage plain(200, 150, QImage::Format_RGB32);
  plain.fill(QColor(200, 200, 200));
  try {
    BackgroundRemover::maskedImage(plain, *testing::sharedSubjectSegmenter());
    FAIL();
  } catch (const BackgroundRemover::Failure& failure) {
    EXPECT_STREQ(failure.what(), "No foreground subject was detected.");
  }
}

TEST_F(BackgroundTest, VectorFilesAreRasterisedAtAUsableSize) {
  writeFileAtomically(
      dir.filePath("small.svg"),
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"><rect width="20" height="10"/></svg>)");
  const auto image = BackgroundFiller::loadImage(dir.filePath("small.svg"));
  ASSERT_TRUE(image);
  // The longer side becomes 1024, a scale of 51.2, which takes the height from 10 to 512.
  EXPECT_EQ(image->size(), QSize(1024, 512));
}

TEST_F(BackgroundTest, RemoverKeepsTheSubjectAndClearsTheBackground) {
  QImage photo(300, 200, QImage::Format_RGB32);
  photo.fill(QColor(235, 235, 230));
  {
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(180, 30, 40));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(150, 100), 60, 50);
  }
  const QString source = dir.filePath("photo.png");
  ASSERT_TRUE(photo.save(source));
  const auto outcome = testing::runInRealTime(BackgroundRemover::removeBackground(
      source, dir.filePath("out.png"), testing::sharedSubjectSegmenter()));
  ASSERT_TRUE(outcome.finished && !outcome.error) << outcome.error.value_or("");
  const QImage cut = result();
  // The cut-out keeps the photo's full size and is not trimmed to the ellipse, so source
  // coordinates still apply.
  EXPECT_EQ(cut.size(), photo.size());
  EXPECT_EQ(cut.pixelColor(150, 100).alpha(), 255);
  EXPECT_EQ(cut.pixelColor(10, 10).alpha(), 0);
  EXPECT_EQ(cut.pixelColor(280, 180).alpha(), 0);
}

}  // namespace
}  // namespace glimra
