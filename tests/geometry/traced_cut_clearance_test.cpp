// The knife goes round a traced sticker's artwork at every margin: images made the way a
// user makes them (a word, a drawing of several pieces) are traced by the import's own trace
// and cut at the sizes stickers are placed at.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <string>

#include "geometry/auto_tracer.h"
#include "support/cut_clearance.h"

namespace glimra {
namespace {

// How much closer than its margin a cut may come to the artwork.
constexpr double kAllowedShortfall = 0.05;

QImage transparentCanvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// A bold word whose letters stand closer than twice the larger margins, with the dots of
// its i's apart: "minimum" in the bundled display face, rendered once into a fixture, as
// test programs have no font database.
QImage word() {
  return QImage(GLIMRA_SOURCE_DIR "/tests/geometry/fixtures/minimum.png");
}

// A figure drawn in pieces: a head over a body, two arms beside it, two feet under it, each
// a few pixels from the next.
QImage figure() {
  QImage image = transparentCanvas(800, 1000);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(200, 60, 40));
  painter.drawEllipse(QPointF(400, 190), 150, 150);             // head
  painter.drawRoundedRect(QRectF(250, 352, 300, 420), 60, 60);  // body, 12 px under the head
  painter.drawEllipse(QRectF(120, 380, 118, 330));              // arms, 12 px beside the body
  painter.drawEllipse(QRectF(562, 380, 118, 330));
  painter.drawEllipse(QRectF(260, 790, 120, 90));  // feet, 18 px under it
  painter.drawEllipse(QRectF(420, 790, 120, 90));
  // Two eyes cut out of the head leave it one piece.
  painter.setCompositionMode(QPainter::CompositionMode_Clear);
  painter.drawEllipse(QPointF(345, 170), 22, 22);
  painter.drawEllipse(QPointF(455, 170), 22, 22);
  return image;
}

CutPath traced(const QImage& image) {
  const auto mask = AutoTracer::foregroundMask(image, AutoTracer::kImportMaskThreshold);
  if (!mask) return {};
  return AutoTracer::contourPath(*mask, AutoTracer::kImportMaximumImageDimension,
                                 AutoTracer::kImportMinimumArea, AutoTracer::kImportRelativeArea);
}

// The image's box at `longerSide` millimetres, as a placement of it starts.
Size placedSize(const QImage& image, double longerSide) {
  const double scale = longerSide / std::max(image.width(), image.height());
  return {image.width() * scale, image.height() * scale};
}

TEST(TracedCutClearance, CutsGoRoundEveryPieceAtEveryMarginAndSize) {
  struct Case {
    std::string name;
    QImage image;
    std::size_t pieces;  // traced outlines, at least
  };
  const std::vector<Case> cases{{"word", word(), 8}, {"figure", figure(), 6}};
  for (const Case& c : cases) {
    const CutPath artwork = traced(c.image);
    ASSERT_GE(artwork.subpaths.size(), c.pieces) << c.name;
    for (const double longerSide : {40.0, 70.0}) {
      const Size size = placedSize(c.image, longerSide);
      for (const double margin : {1.0, 1.5, 3.0, 5.0}) {
        const auto cut = artwork.offset(margin, size);
        ASSERT_TRUE(cut) << c.name;
        const testing::CutClearance clearance = testing::measureCutClearance(artwork, *cut, size);
        const std::string where =
            c.name + " at " + std::to_string(longerSide) + " mm, margin " + std::to_string(margin);
        EXPECT_FALSE(clearance.crossesItself || clearance.entersArtwork || clearance.artworkOutside)
            << where << ": " << clearance.describe();
        EXPECT_GE(clearance.nearest, margin - kAllowedShortfall) << where;
        // The pieces grown into each other are cut as fewer outlines.
        if (margin >= 3) EXPECT_LT(cut->subpaths.size(), artwork.subpaths.size()) << where;
      }
    }
  }
}

}  // namespace
}  // namespace glimra
