#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

#include "geometry/background_remover.h"
#include "support/subject_composites.h"
#include "support/virtual_time_runner.h"

namespace glimra {
namespace {

// Everyday photos nobody here took, from a Debian package that tools/setup installs.
const QString kPhotoFolder = "/usr/lib/python3/dist-packages/skimage/data/";

struct Photo {
  const char* file;
  std::vector<QPoint> subject;     // points on the subject, which stay opaque
  std::vector<QPoint> background;  // points of the background, which are cleared
};

// The original beside the cut-out laid on a checkerboard, for a person to judge.
void saveBeforeAndAfter(const QImage& photo, const QImage& cut, const QString& name) {
  QImage sheet(2 * photo.width() + 8, photo.height(), QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  painter.drawImage(0, 0, photo);
  const QRect right(photo.width() + 8, 0, photo.width(), photo.height());
  for (int y = 0; y < right.height(); y += 16) {
    for (int x = 0; x < right.width(); x += 16) {
      painter.fillRect(right.x() + x, y, 16, 16,
                       (x + y) / 16 % 2 ? QColor(204, 204, 204) : Qt::white);
    }
  }
  painter.drawImage(right.topLeft(), cut);
  painter.end();
  QDir().mkpath(GLIMRA_REMOVE_BACKGROUND_PICTURES);
  sheet.save(QString(GLIMRA_REMOVE_BACKGROUND_PICTURES) + "/" + name + ".png");
}

// Photos whose border is no plain background, so the tracer's estimate finds no subject:
// the learned segmenter tells the subjects from the scene, each kept whole.
TEST(BackgroundRemoverPhotoTest, CutsTheSubjectOutOfEverydayPhotos) {
  if (testing::runsOnStandInSubjectNetwork()) GTEST_SKIP() << "judges the real network";
  const Photo photos[] = {
      // a person before a flag and a wall, running off the bottom edge, her helmet on her
      // knee: her suit, face and the helmet's black visor; the wall and the flag go
      {"astronaut.png", {{140, 350}, {225, 130}, {380, 460}}, {{326, 70}, {20, 250}}},
      {"coffee.png", {{290, 127}}, {{560, 40}}},  // a cup on a wooden table
      // a man with a camera before a lawn, his coat running off the left and bottom edges
      {"camera.png", {{150, 300}, {20, 450}}, {{480, 60}}},
      {"motorcycle_left.png", {{400, 200}}, {{30, 470}}},  // a motorcycle in a garage
      {"chelsea.png", {{164, 116}}, {{440, 290}}},         // a cat filling the frame
      // two dozen coins on a dark slab: every coin is a subject
      {"coins.png", {{45, 50}, {350, 270}}, {{150, 95}}},
  };
  for (const Photo& photo : photos) {
    SCOPED_TRACE(photo.file);
    const QImage image(kPhotoFolder + photo.file);
    ASSERT_FALSE(image.isNull()) << "tools/setup installs python3-skimage";
    const QImage cut = BackgroundRemover::maskedImage(image, *testing::sharedSubjectSegmenter());
    saveBeforeAndAfter(image, cut, QString(photo.file).section('.', 0, 0));
    EXPECT_EQ(cut.size(), image.size());
    for (const QPoint& point : photo.subject)
      EXPECT_EQ(cut.pixelColor(point).alpha(), 255) << point.x() << "," << point.y();
    for (const QPoint& point : photo.background)
      EXPECT_EQ(cut.pixelColor(point).alpha(), 0) << point.x() << "," << point.y();
  }
}

// A field of stars and a stained tissue have no subject to lift: a scatter of fragments would
// be no sticker, so the user is told instead.
TEST(BackgroundRemoverPhotoTest, RefusesPhotosWithoutASubjectToTellApart) {
  if (testing::runsOnStandInSubjectNetwork()) GTEST_SKIP() << "judges the real network";
  for (const char* file : {"hubble_deep_field.jpg", "ihc.png"}) {
    SCOPED_TRACE(file);
    const QImage image(kPhotoFolder + file);
    ASSERT_FALSE(image.isNull()) << "tools/setup installs python3-skimage";
    try {
      BackgroundRemover::maskedImage(image, *testing::sharedSubjectSegmenter());
      ADD_FAILURE() << "cut a fragment out";
    } catch (const BackgroundRemover::Failure& failure) {
      EXPECT_EQ(failure.kind(), BackgroundRemover::Failure::Kind::noForeground);
    }
  }
}

// A potted plant on gravel, its pot cut off by the frame's bottom and one stalk running out
// at the top: the segmenter holds it whole, and its thin stalks, seeds and filaments are kept,
// not cleared as the lines of a lattice.
TEST(BackgroundRemoverPhotoTest, KeepsAPlantsStalksSeedsAndFilaments) {
  if (testing::runsOnStandInSubjectNetwork()) GTEST_SKIP() << "judges the real network";
  QImage photo = QImage(kPhotoFolder + "gravel.png")
                     .convertToFormat(QImage::Format_RGB32)
                     .scaled(1024, 768, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  ASSERT_FALSE(photo.isNull()) << "tools/setup installs python3-skimage";
  QPainter painter(&photo);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF base(512, 560);
  const QColor stalk(60, 110, 40);
  const QPointF tips[] = {{430, -10}, {700, 150}, {300, 230}};
  for (const QPointF tip : tips) {
    painter.setPen(QPen(stalk, 8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(base, tip);
    painter.setPen(QPen(QColor(150, 120, 60), 3));
    for (int ray = 0; ray < 8; ++ray) {  // filaments round each seed head
      const double angle = ray * 3.14159 / 4;
      painter.drawLine(tip, tip + QPointF(40 * std::cos(angle), 40 * std::sin(angle)));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(120, 70, 30));
    painter.drawEllipse(tip, 14, 14);  // a seed head
  }
  painter.setBrush(QColor(70, 150, 50));
  for (int leaf = -2; leaf <= 2; ++leaf)
    painter.drawEllipse(QPointF(512 + 55 * leaf, 560 - 10 * std::abs(leaf)), 70, 30);
  painter.setBrush(QColor(190, 100, 60));  // the pot, running off the bottom
  painter.drawPolygon(QPolygonF({{400, 580}, {624, 580}, {600, 790}, {424, 790}}));
  painter.end();
  const QImage cut = BackgroundRemover::maskedImage(photo, *testing::sharedSubjectSegmenter());
  saveBeforeAndAfter(photo, cut, "plant");
  const struct {
    const char* part;
    QPoint point;
  } parts[] = {{"the pot", {512, 700}},     {"a leaf", {400, 560}},     {"a stalk", {475, 300}},
               {"a stalk", {617, 330}},     {"a stalk", {409, 400}},    {"a seed head", {700, 150}},
               {"a seed head", {300, 230}}, {"a filament", {700, 122}}, {"a filament", {300, 202}}};
  for (const auto& each : parts) {
    EXPECT_GE(cut.pixelColor(each.point).alpha(), 128)
        << each.part << " at " << each.point.x() << "," << each.point.y();
  }
  EXPECT_EQ(cut.pixelColor(900, 400).alpha(), 0);  // the gravel
}

// A strip many times longer than wide would be read by the segmenter stretched to a square,
// a blurry band: it is refused with why, either way round, while a panorama is taken.
TEST(BackgroundRemoverPhotoTest, RefusesAStripTooNarrowForItsLength) {
  const QImage photo(kPhotoFolder + "astronaut.png");
  ASSERT_FALSE(photo.isNull()) << "tools/setup installs python3-skimage";
  for (const QSize size : {QSize(20000, 50), QSize(50, 20000), QSize(1700, 100)}) {
    SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
    const QImage strip = photo.scaled(size, Qt::IgnoreAspectRatio);
    try {
      BackgroundRemover::maskedImage(strip, *testing::sharedSubjectSegmenter());
      ADD_FAILURE() << "cut a strip out";
    } catch (const BackgroundRemover::Failure& failure) {
      EXPECT_EQ(failure.kind(), BackgroundRemover::Failure::Kind::tooSmall);
      EXPECT_STREQ(failure.what(),
                   "The image is too small. It is too narrow for its length for a subject to be "
                   "found in it.");
    }
  }
  try {
    BackgroundRemover::maskedImage(photo.scaled(1600, 100, Qt::IgnoreAspectRatio),
                                   *testing::sharedSubjectSegmenter());
  } catch (const BackgroundRemover::Failure& failure) {
    EXPECT_NE(failure.kind(), BackgroundRemover::Failure::Kind::tooSmall) << failure.what();
  }
}

// Without its network (a build whose set-up did not fetch it) the remover says it failed
// instead of writing a wrong cut-out; artwork on a plain background does not need it.
TEST(BackgroundRemoverPhotoTest, SaysSoWhenTheSegmenterIsNotInstalled) {
  const SubjectSegmenter missing("/nonexistent/subject-segmenter.onnx");
  const QImage photo(kPhotoFolder + "coffee.png");
  ASSERT_FALSE(photo.isNull()) << "tools/setup installs python3-skimage";
  try {
    BackgroundRemover::maskedImage(photo, missing);
    ADD_FAILURE() << "cut without a segmenter";
  } catch (const BackgroundRemover::Failure& failure) {
    EXPECT_EQ(failure.kind(), BackgroundRemover::Failure::Kind::maskFailed);
  }
  QImage artwork(300, 200, QImage::Format_RGB32);
  artwork.fill(Qt::white);
  QPainter(&artwork).fillRect(100, 50, 100, 100, QColor(30, 90, 200));
  EXPECT_EQ(BackgroundRemover::maskedImage(artwork, missing).pixelColor(150, 100).alpha(), 255);
}

// A camera's JPEG takes the road where its subject is found on a small decode while the
// full decode runs beside it: the PNG written has the photo's size and the same cut.
TEST(BackgroundRemoverPhotoTest, CutsALargeJPEGOutAtItsOwnSize) {
  const QTemporaryDir folder;
  const QImage photo(kPhotoFolder + "coffee.png");
  ASSERT_FALSE(photo.isNull()) << "tools/setup installs python3-skimage";
  const QString source = folder.filePath("coffee.jpg");
  ASSERT_TRUE(photo.scaled(photo.size() * 4).save(source, "JPEG", 92));
  const auto outcome = testing::runInRealTime(BackgroundRemover::removeBackground(
      source, folder.filePath("out.png"), testing::sharedSubjectSegmenter()));
  ASSERT_TRUE(outcome.finished && !outcome.error) << outcome.error.value_or("");
  const QImage cut(folder.filePath("out.png"));
  EXPECT_EQ(cut.size(), photo.size() * 4);
  EXPECT_EQ(cut.pixelColor(290 * 4, 127 * 4).alpha(), 255);  // the coffee in the cup
  EXPECT_EQ(cut.pixelColor(560 * 4, 40 * 4).alpha(), 0);     // the table
}

// A cancelled removal ends quietly, without an error and without leaving a file behind.
TEST(BackgroundRemoverPhotoTest, WritesNothingOnceCancelled) {
  const QTemporaryDir folder;
  const QString source = folder.filePath("coffee.jpg");
  ASSERT_TRUE(QImage(kPhotoFolder + "coffee.png").save(source, "JPEG", 92))
      << "tools/setup installs python3-skimage";
  const CancelToken cancel;
  cancel.cancel();
  const QString output = folder.filePath("out.png");
  const auto outcome = testing::runInRealTime(BackgroundRemover::removeBackground(
      source, output, testing::sharedSubjectSegmenter(), cancel));
  ASSERT_TRUE(outcome.finished);
  EXPECT_FALSE(outcome.error) << *outcome.error;
  EXPECT_FALSE(QFileInfo::exists(output));
}

}  // namespace
}  // namespace glimra
