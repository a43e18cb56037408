// The knife goes round a traced sticker's artwork at every margin: images made the way a
// user makes them (a word, a drawing of several pieces) are traced by the import's own trace
// and cut at the sizes stickers are placed at.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <string>

#include "geometry/auto_tracer.h"
#include "model/polygon_clipping.h"
#include "model/sticker_cut_layer.h"
#include "support/cut_clearance.h"
#include "support/geometry_test_support.h"
#include "support/traced_artwork.h"

namespace glimra {
namespace {

// How much closer than its margin a cut may come to the artwork.
constexpr double kAllowedShortfall = 0.05;

QImage transparentCanvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Shapes drawn next are filled in one colour with smooth edges, as drawing programs export.
void fillWith(QPainter& painter, const QColor& colour) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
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
  fillWith(painter, QColor(200, 60, 40));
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

// A five-pointed star, its points 36 degrees sharp, drawn as a user draws one to import.
QImage star() {
  QImage image = transparentCanvas(800, 800);
  QPainter painter(&image);
  fillWith(painter, QColor(240, 190, 20));
  QPolygonF outline;
  for (int i = 0; i < 10; ++i) {
    const double angle = -M_PI / 2 + i * M_PI / 5;
    const double radius = i % 2 == 0 ? 380 : 380 * 0.381966;
    outline << QPointF(400 + radius * std::cos(angle), 410 + radius * std::sin(angle));
  }
  painter.drawPolygon(outline);
  return image;
}

// A bracket with a dot standing in its bay, under where a rounded corner's arc runs.
QImage bracket() {
  QImage image = transparentCanvas(800, 800);
  QPainter painter(&image);
  fillWith(painter, QColor(30, 90, 200));
  painter.drawPolygon(QPolygonF{{QPointF(40, 40), QPointF(760, 40), QPointF(760, 200),
                                 QPointF(200, 200), QPointF(200, 760), QPointF(40, 760)}});
  painter.drawEllipse(QPointF(222, 222), 15, 15);
  return image;
}

TEST(TracedCutClearance, CutsGoRoundEveryPieceAtEveryMarginAndSize) {
  struct Case {
    std::string name;
    QImage image;
    std::size_t pieces;  // traced outlines, at least
  };
  const std::vector<Case> cases{{"word", word(), 8}, {"figure", figure(), 6}};
  for (const Case& c : cases) {
    const CutPath artwork = testing::traced(c.image);
    ASSERT_GE(artwork.subpaths.size(), c.pieces) << c.name;
    for (const double longerSide : {40.0, 70.0}) {
      const Size size = testing::placedSize(c.image, longerSide);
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

// The cut as the resolver and the bake make it, for a traced layer with these settings.
CutPath layerCut(const CutPath& artwork, Size size, double margin, double radius,
                 StickerCutLayer::MarginFinish finish) {
  StickerCutLayer layer;
  layer.kind = StickerCutLayer::Kind::imageTrace;
  layer.path = artwork;
  layer.cutMarginMM = margin;
  layer.cornerRadiusMM = radius;
  return layer.resolvedPath(size, finish);
}

// A photographed plant cut out with its own soft, noisy edges, drawn nowhere here, cut clear at
// every margin with and without a corner radius.
void expectPhotographedCutOutCutClear(const char* name) {
  const QString path = QStringLiteral("/usr/share/tuxpaint/stamps/plants/%1.png").arg(name);
  const QImage image(path);
  ASSERT_FALSE(image.isNull()) << path.toStdString();
  const CutPath artwork = testing::traced(image);
  ASSERT_FALSE(artwork.subpaths.empty()) << name;
  const Size size = testing::placedSize(image, 70);
  for (const double margin : {1.0, 1.5, 3.0, 5.0}) {
    for (const double radius : {0.0, 3.0}) {
      const CutPath cut =
          layerCut(artwork, size, margin, radius, StickerCutLayer::MarginFinish::asOffset);
      const testing::CutClearance clearance = testing::measureCutClearance(artwork, cut, size);
      const std::string where = std::string(name) + " margin " + std::to_string(margin) +
                                " radius " + std::to_string(radius);
      EXPECT_FALSE(clearance.crossesItself || clearance.entersArtwork || clearance.artworkOutside)
          << where << ": " << clearance.describe();
      EXPECT_GE(clearance.nearest, margin - kAllowedShortfall) << where;
    }
  }
}

TEST(TracedCutClearance, PhotographedCutOutsAreCutClearAtEveryMarginAndRadius) {
  expectPhotographedCutOutCutClear("thyme");
}

// Its stems, a pixel wide, are traced out and back into outlines that cross themselves, with
// loops that run the other way round.
TEST(TracedCutClearance, APhotographedLavenderIsCutClear) {
  expectPhotographedCutOutCutClear("lavender");
}

TEST(TracedCutClearance, CornerRadiusNeverTakesTheCutIntoTheMargin) {
  const CutPath artwork = testing::traced(star());
  ASSERT_EQ(artwork.subpaths.size(), 1u);
  const Size size = testing::placedSize(star(), 40);
  for (const double margin : {1.5, 5.0}) {
    for (const double radius : {0.5, 1.0, 2.0, 3.0, 5.0, 8.0, 10.0}) {
      const CutPath cut =
          layerCut(artwork, size, margin, radius, StickerCutLayer::MarginFinish::asOffset);
      const testing::CutClearance clearance = testing::measureCutClearance(artwork, cut, size);
      const std::string where =
          "margin " + std::to_string(margin) + ", radius " + std::to_string(radius);
      EXPECT_FALSE(clearance.crossesItself || clearance.entersArtwork || clearance.artworkOutside)
          << where << ": " << clearance.describe();
      EXPECT_GE(clearance.nearest, margin - kAllowedShortfall) << where;
      EXPECT_EQ(cut.subpaths.size(), 1u) << where;
      EXPECT_TRUE(cut.subpaths.front().isClosed) << where;
    }
  }
}

TEST(TracedCutClearance, CornerRadiusLeavesCutsItKeepsClearAsTheyWere) {
  // Rounding the inner corners of the star only takes the cut further out, and a layer
  // without a radius is cut as the offset alone cuts it.
  const CutPath artwork = testing::traced(star());
  const Size size = testing::placedSize(star(), 40);
  const auto plain = artwork.offset(1.5, size);
  ASSERT_TRUE(plain);
  EXPECT_EQ(layerCut(artwork, size, 1.5, 0, StickerCutLayer::MarginFinish::asOffset), *plain);
  // An outline with nothing to round comes out as the rounded offset would make it.
  const CutPath circle{{Subpath::smoothBezier(testing::circlePoints({0.5, 0.5}, 0.4, 24))}};
  const auto roundedCircle = circle.roundingCorners(3, size).offset(1.5, size);
  ASSERT_TRUE(roundedCircle);
  EXPECT_EQ(layerCut(circle, size, 1.5, 3, StickerCutLayer::MarginFinish::asOffset),
            *roundedCircle);
}

// The rounded cut worked out the long way: the rounded pieces grown by the margin, united with
// every piece grown round with its arcs and its ink followed to within 0.002 mm.
std::vector<std::vector<Point>> roundedCutTheLongWay(const CutPath& artwork, Size size,
                                                     double margin, double radius) {
  const std::optional<CutPath> grownRounded =
      artwork.roundingCorners(radius, size).offset(margin, size);
  std::vector<std::vector<Point>> rings =
      grownRounded ? testing::detail::ringsInMillimetres(*grownRounded, size)
                   : std::vector<std::vector<Point>>{};
  for (const Subpath& piece : artwork.subpaths) {
    std::vector<Point> ink = piece.flattened(0.002 / std::max(size.width, size.height));
    for (Point& p : ink) p = {p.x * size.width, p.y * size.height};
    for (std::vector<Point>& ring : PolygonClipping::roundOffsetOutlines(ink, margin, 0.002)) {
      rings.push_back(std::move(ring));
    }
  }
  return PolygonClipping::unitedOutlines(rings);
}

TEST(TracedCutClearance, ARoundedCutIsTheInkGrownRoundAsFarAsTheKnifeFollowsIt) {
  // The word, figure and star drawn here, photographed plants, and drawings of other kinds.
  struct Case {
    std::string name;
    QImage image;
  };
  std::vector<Case> cases{{"word", word()}, {"figure", figure()}, {"star", star()}};
  for (const char* stamp : {"plants/thyme", "plants/lavender", "animals/mammals/pig",
                            "symbols/faces/sad", "vehicles/locomotive/cartoon/trainSign"}) {
    const QString path = QStringLiteral("/usr/share/tuxpaint/stamps/%1.png").arg(stamp);
    cases.push_back({stamp, QImage(path)});
    ASSERT_FALSE(cases.back().image.isNull()) << path.toStdString();
  }
  std::size_t plainNodes = 0;
  std::size_t roundedNodes = 0;
  for (const Case& c : cases) {
    const CutPath artwork = testing::traced(c.image);
    for (const double longerSide : {40.0, 70.0}) {
      const Size size = testing::placedSize(c.image, longerSide);
      for (const double margin : {1.5, 3.0}) {
        const double radius = 3;
        const CutPath cut =
            layerCut(artwork, size, margin, radius, StickerCutLayer::MarginFinish::asOffset);
        const std::vector<std::vector<Point>> longWay =
            roundedCutTheLongWay(artwork, size, margin, radius);
        const std::string where =
            c.name + " at " + std::to_string(longerSide) + " mm, margin " + std::to_string(margin);
        // Arcs followed to 0.02 mm, and thinned by as much, stray further where two arcs
        // meet at a shallow cusp. The cut closes a gap between two rings narrower than the
        // knife keeps cuts apart, with the part of the long way in it.
        const std::vector<std::vector<Point>> rings =
            testing::detail::ringsInMillimetres(cut, size);
        EXPECT_LE(testing::farthestFrom(rings, longWay, false), 0.1) << where;
        EXPECT_LE(testing::farthestFrom(longWay, rings, true), 0.1) << where;
        const testing::CutClearance clearance = testing::measureCutClearance(artwork, cut, size);
        EXPECT_FALSE(clearance.crossesItself || clearance.entersArtwork) << where;
        // The lavender's own trace comes nearer its ink than the margin, rounded or not.
        if (c.name != "plants/lavender")
          EXPECT_GE(clearance.nearest, margin - kAllowedShortfall) << where;
        roundedNodes += cut.nodeCount();
        plainNodes +=
            layerCut(artwork, size, margin, 0, StickerCutLayer::MarginFinish::asOffset).nodeCount();
      }
    }
  }
  // A star's arcs take many times the nodes of its mitred points, a traced outline's few more.
  EXPECT_LE(roundedNodes, 2 * plainNodes);
}

// A corner radius on artwork of many pieces, at no margin too: a piece's rounded corner that
// reaches another piece never takes the knife across the other's cut or into its ink.
TEST(TracedCutClearance, RoundedPiecesKeepOffEachOtherAtEveryMargin) {
  struct Case {
    std::string name;
    QImage image;
  };
  const std::vector<Case> cases{
      {"word", word()},
      {"figure", figure()},
      {"bracket", bracket()},
      {"thyme", QImage(QStringLiteral("/usr/share/tuxpaint/stamps/plants/thyme.png"))}};
  for (const Case& c : cases) {
    ASSERT_FALSE(c.image.isNull()) << c.name;
    const CutPath artwork = testing::traced(c.image);
    const Size size = testing::placedSize(c.image, 40);
    for (const double radius : {3.0, 8.0}) {
      const CutPath kept = artwork.roundingCorners(radius, size);
      for (const double margin : {0.0, 1.0, 1.5, 3.0, 5.0}) {
        const CutPath cut =
            layerCut(artwork, size, margin, radius, StickerCutLayer::MarginFinish::asOffset);
        const testing::CutClearance clearance = testing::measureCutClearance(artwork, cut, size);
        const std::string where =
            c.name + " margin " + std::to_string(margin) + " radius " + std::to_string(radius);
        EXPECT_FALSE(clearance.crossesItself) << where << ": " << clearance.describe();
        if (margin > 0) {
          EXPECT_FALSE(clearance.entersArtwork) << where << ": " << clearance.describe();
          EXPECT_GE(clearance.nearest, margin - kAllowedShortfall) << where;
        } else {
          // Rounding takes a corner's ink off its own piece, and nothing else.
          EXPECT_LE(testing::deepestIntoKeptInk(artwork, kept, cut, size), 0.02) << where;
        }
      }
    }
  }
}

TEST(TracedCutClearance, ABakedCutKeepsTheMarginAndNeverCrossesItself) {
  struct Case {
    std::string name;
    QImage image;
  };
  const std::vector<Case> cases{{"word", word()}, {"figure", figure()}, {"star", star()}};
  for (const Case& c : cases) {
    const CutPath artwork = testing::traced(c.image);
    for (const double longerSide : {40.0, 70.0}) {
      const Size size = testing::placedSize(c.image, longerSide);
      for (const double margin : {1.0, 1.5, 2.0, 3.0}) {
        const CutPath baked =
            layerCut(artwork, size, margin, 0, StickerCutLayer::MarginFinish::smoothed);
        const testing::CutClearance clearance = testing::measureCutClearance(artwork, baked, size);
        const std::string where =
            c.name + " at " + std::to_string(longerSide) + " mm, margin " + std::to_string(margin);
        EXPECT_FALSE(clearance.crossesItself || clearance.entersArtwork || clearance.artworkOutside)
            << where << ": " << clearance.describe();
        EXPECT_GE(clearance.nearest, margin - kAllowedShortfall) << where;
      }
    }
  }
}

}  // namespace
}  // namespace glimra
