#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <vector>

#include "geometry/background_remover.h"
#include "support/subject_composites.h"

namespace glimra {
namespace {

const QString kPhotoFolder = "/usr/lib/python3/dist-packages/skimage/data/";
constexpr double kPi = 3.14159265358979;

// A dandelion gone to seed in grass: a bud whose filaments, each with a tuft at its end, run
// out far on every side, a stalk down to leaves at the bottom edge.
struct Dandelion {
  QImage photo;
  QPointF bud;
  std::vector<QPointF> filaments;  // points halfway along the filaments
  QPointF stalk;
  QPoint grass;
};

Dandelion dandelion() {
  Dandelion plant;
  plant.photo = QImage(kPhotoFolder + "grass.png")
                    .convertToFormat(QImage::Format_RGB32)
                    .scaled(1024, 768, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  plant.bud = QPointF(512, 300);
  plant.stalk = QPointF(521, 560);
  plant.grass = QPoint(950, 120);
  if (plant.photo.isNull()) return plant;
  QPainter painter(&plant.photo);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(70, 120, 45), 10, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(plant.bud, QPointF(530, 768));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(80, 140, 50));
  for (int leaf = -2; leaf <= 2; ++leaf)
    painter.drawEllipse(QPointF(520 + 70 * leaf, 720 - 8 * std::abs(leaf)), 80, 26);
  constexpr int kFilaments = 36;
  constexpr double kLength = 250;
  for (int ray = 0; ray < kFilaments; ++ray) {
    const double angle = 2 * kPi * ray / kFilaments;
    const QPointF direction(std::cos(angle), std::sin(angle));
    if (direction.y() > 0.9) continue;  // where the stalk is
    const QPointF tip = plant.bud + kLength * direction;
    painter.setPen(QPen(QColor(236, 234, 222), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(plant.bud, tip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(245, 244, 236));
    painter.drawEllipse(tip, 9, 9);  // the tuft
    plant.filaments.push_back(plant.bud + kLength / 2 * direction);
  }
  painter.setBrush(QColor(160, 125, 60));
  painter.drawEllipse(plant.bud, 30, 30);
  painter.end();
  return plant;
}

struct Crop {
  const char* name;
  QRect crop;
};

// Cuts each crop of the dandelion out: its bud, stalk and filaments are kept as in the
// uncropped photo, the grass cleared. The cut-outs are left beside the build for a person to
// look at.
void expectKeptWhole(const std::vector<Crop>& crops) {
  const Dandelion plant = dandelion();
  ASSERT_FALSE(plant.photo.isNull()) << "tools/setup installs python3-skimage";
  const QString pictures = QString(GLIMRA_REMOVE_BACKGROUND_PICTURES) + "/frame-edge";
  QDir().mkpath(pictures);
  for (const Crop& each : crops) {
    SCOPED_TRACE(each.name);
    const QImage photo = plant.photo.copy(each.crop);
    const QImage cut = BackgroundRemover::maskedImage(photo, *testing::sharedSubjectSegmenter());
    cut.save(pictures + "/dandelion " + each.name + ".png");
    const auto alphaAt = [&](QPointF point) {
      return cut.pixelColor((point - each.crop.topLeft()).toPoint()).alpha();
    };
    EXPECT_GE(alphaAt(plant.bud), 128) << "the bud";
    EXPECT_GE(alphaAt(plant.stalk), 128) << "the stalk";
    int kept = 0;
    int inside = 0;
    for (const QPointF point : plant.filaments) {
      if (!each.crop.contains(point.toPoint())) continue;
      ++inside;
      kept += alphaAt(point) >= 128;
    }
    std::printf("%-20s %d of %d filaments kept\n", each.name, kept, inside);
    EXPECT_GE(kept, inside * 3 / 4) << "the filaments";
    if (each.crop.contains(plant.grass)) EXPECT_EQ(alphaAt(plant.grass), 0) << "the grass";
  }
}

// A dandelion's filaments run out to the frame on several sides when the photo is cropped
// close: the network still holds the plant whole, and its bud, stalk and filaments are kept as
// in the uncropped photo, not cleared as the lines of a lattice.
TEST(BackgroundRemoverFrameEdgeTest, KeepsThinPartsThatRunOffTheFrame) {
  if (testing::runsOnStandInSubjectNetwork()) GTEST_SKIP() << "judges the real network";
  expectKeptWhole({{"uncropped", {0, 0, 1024, 768}},
                   {"cut at the top", {0, 160, 1024, 608}},
                   {"cut at both sides", {330, 0, 370, 768}}});
}

// Cut at one side only, the network drops some of the filaments' far ends and tufts, which then
// lie in the cleared grass in the filaments' own pale colour, and the stalk and the leaves'
// rims are green in green grass: the plant's thin parts are still its own, not a lattice's
// coloured as the scene.
TEST(BackgroundRemoverFrameEdgeTest, KeepsThinPartsOfAPlantColouredAsItsScene) {
  if (testing::runsOnStandInSubjectNetwork()) GTEST_SKIP() << "judges the real network";
  expectKeptWhole(
      {{"cut at the left", {400, 0, 624, 768}}, {"cut at the right", {0, 0, 640, 768}}});
}

// A flower of the paint program's stamps (its petals many narrow rays about its heart), 560
// pixels across, laid on the moon's surface and the photo cropped to `crop`, given as shares of
// the flower's own bounds: the photo and the flower's opacity in it.
struct CroppedFlower {
  QImage photo;
  QImage truth;  // Format_Grayscale8
};

CroppedFlower croppedFlower(const QString& stamp, QRectF crop) {
  constexpr int kSide = 560;
  QImage flower = QImage("/usr/share/tuxpaint/stamps/plants/flowers/" + stamp)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage photo = QImage(kPhotoFolder + "moon.png")
                     .convertToFormat(QImage::Format_RGB32)
                     .scaled(1024, 768, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (flower.isNull() || photo.isNull()) return {};
  QRect opaque;
  for (int y = 0; y < flower.height(); ++y) {
    for (int x = 0; x < flower.width(); ++x) {
      if (qAlpha(flower.pixel(x, y)) != 0) opaque |= QRect(x, y, 1, 1);
    }
  }
  flower = flower.copy(opaque).scaled(kSide, kSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  const QPoint at((photo.width() - flower.width()) / 2, (photo.height() - flower.height()) / 2);
  QPainter(&photo).drawImage(at, flower);
  QImage placed(photo.size(), QImage::Format_ARGB32_Premultiplied);
  placed.fill(Qt::transparent);
  QPainter(&placed).drawImage(at, flower);
  const QRect cropped = QRect(at + QPoint(static_cast<int>(crop.x() * flower.width()),
                                          static_cast<int>(crop.y() * flower.height())),
                              QSize(static_cast<int>(crop.width() * flower.width()),
                                    static_cast<int>(crop.height() * flower.height())))
                            .intersected(photo.rect());
  const QImage alpha = placed.copy(cropped).convertToFormat(QImage::Format_Alpha8);
  return {photo.copy(cropped), QImage(alpha.constBits(), alpha.width(), alpha.height(),
                                      alpha.bytesPerLine(), QImage::Format_Grayscale8)
                                   .copy()};
}

// A flower cropped close so that its petals run off the left and the right, or off the top
// and the left: the network holds it whole in one piece, only less surely than an uncropped
// one, and its rays leave much of its outline's hull empty. It is cut out, not refused as a
// subject too faint to tell from the scene.
TEST(BackgroundRemoverFrameEdgeTest, CutsOutAFlowerWhosePetalsRunOffTheFrame) {
  if (testing::runsOnStandInSubjectNetwork()) GTEST_SKIP() << "judges the real network";
  const struct {
    const char* name;
    const char* stamp;
    QRectF crop;
  } cases[] = {
      {"pink, cut at both sides", "pigface.png", {0.22, -1, 0.56, 3}},
      {"pink, cut at the top and the left", "pigface.png", {0.22, 0.22, 2, 2}},
      {"yellow, cut at both sides", "yellow-flower.png", {0.22, -1, 0.56, 3}},
  };
  const QString pictures = QString(GLIMRA_REMOVE_BACKGROUND_PICTURES) + "/frame-edge";
  QDir().mkpath(pictures);
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const CroppedFlower flower = croppedFlower(each.stamp, each.crop);
    ASSERT_FALSE(flower.photo.isNull()) << "tools/setup installs python3-skimage and the stamps";
    try {
      const QImage cut =
          BackgroundRemover::maskedImage(flower.photo, *testing::sharedSubjectSegmenter());
      cut.save(pictures + "/flower " + each.name + ".png");
      const double overlap = testing::intersectionOverUnion(cut, flower.truth);
      std::printf("%-36s overlap %.3f\n", each.name, overlap);
      EXPECT_GE(overlap, 0.5);
    } catch (const BackgroundRemover::Failure& failure) {
      ADD_FAILURE() << failure.what();
    }
  }
}

}  // namespace
}  // namespace glimra
