// The knife of a drawing whose shapes lie on top of one another is one outline round them
// all: every shape grown by the margin on its own lies inside it, and no ring of it crosses
// itself or another. A blend of copies of one ellipse, each moved a hair, grows into outlines
// that cross one another at every step; the clip art is real drawings of hundreds of shapes.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/indexed_ring.h"
#include "model/outline_gaps.h"
#include "model/polygon_clipping.h"
#include "model/sticker_cut_layer.h"
#include "support/clip_art.h"
#include "support/cut_clearance.h"

namespace glimra {
namespace {

using Ring = std::vector<Point>;

// How far outside the knife a point of a shape grown alone may lie: the union rounds its
// points to a hundred-thousandth of a millimetre.
constexpr double kOnGrid = 1e-4;

// The farthest a corner of a ring lies outside every ring of the knife, 0 when each lies
// inside one.
double farthestOutside(const Ring& ring, const std::vector<Ring>& knife) {
  double farthest = 0;
  for (const Point& p : ring) {
    const auto holds = [&](const Ring& cut) { return testing::detail::inside(p, cut); };
    if (std::any_of(knife.begin(), knife.end(), holds)) continue;
    double nearest = HUGE_VAL;
    for (const Ring& cut : knife) {
      for (std::size_t j = 0; j < cut.size(); ++j) {
        nearest =
            std::min(nearest, testing::detail::pointSegment(p, cut[j], cut[(j + 1) % cut.size()]));
      }
    }
    farthest = std::max(farthest, nearest);
  }
  return farthest;
}

// The knife of a layer of the drawing's shapes at `margin`: the union's own answer, before any
// smoothing takes a mitre's tip off.
std::vector<Ring> knifeOf(const testing::ImportedDrawing& drawing, double margin) {
  StickerCutLayer layer;
  layer.kind = StickerCutLayer::Kind::svg;
  layer.path = drawing.shapes;
  layer.cutMarginMM = margin;
  return testing::detail::ringsInMillimetres(
      layer.resolvedPath(drawing.sizeMM, StickerCutLayer::MarginFinish::asOffset), drawing.sizeMM);
}

void expectKnifeHoldsEveryGrownShape(const std::string& name, const QByteArray& svg) {
  for (const double widening : {1.0, 1.4}) {
    const std::optional<testing::ImportedDrawing> drawing =
        testing::importedDrawing(svg, 50, widening);
    ASSERT_TRUE(drawing) << name;
    const Size size = drawing->sizeMM;
    for (const double margin : {0.5, 1.5}) {
      const std::string where =
          name + " " + std::to_string(size.width) + " mm wide, margin " + std::to_string(margin);
      const std::vector<Ring> knife = knifeOf(*drawing, margin);
      ASSERT_FALSE(knife.empty()) << where;
      for (std::size_t i = 0; i < knife.size(); ++i) {
        EXPECT_FALSE(testing::detail::crossesItself(knife[i])) << where << ", ring " << i;
        for (std::size_t j = i + 1; j < knife.size(); ++j) {
          EXPECT_FALSE(testing::detail::crossEachOther(knife[i], knife[j]))
              << where << ", rings " << i << " and " << j;
        }
      }
      double farthest = 0;
      for (const Subpath& shape : drawing->shapes.subpaths) {
        const std::optional<CutPath> grown = CutPath{{shape}}.offset(margin, size);
        if (!grown) continue;
        for (const Ring& ring : testing::detail::ringsInMillimetres(*grown, size)) {
          farthest = std::max(farthest, farthestOutside(ring, knife));
        }
      }
      EXPECT_LE(farthest, kOnGrid) << where;
    }
  }
}

// How far outside every shape grown alone and every filling of a gap between them a point of
// the knife may lie: the tolerance the offset keeps its clearance within.
constexpr double kBeyondWhatIsJoined = 0.05;

// The farthest a point of the knife, taken every twentieth of a millimetre, lies outside every
// shape grown alone and every filling of a gap narrower than the knife keeps cuts apart, 0 when
// each lies inside one. The knife is the outline of those; anything past them cuts blank backing
// that no shape and no gap asked for.
double farthestBeyondWhatIsJoined(const std::vector<Ring>& knife, const std::vector<Ring>& grown) {
  std::vector<std::unique_ptr<IndexedRing>> indexed;
  std::vector<const IndexedRing*> rings;
  for (const Ring& ring : grown) {
    indexed.push_back(std::make_unique<IndexedRing>(ring));
    rings.push_back(indexed.back().get());
  }
  std::vector<Ring> joined = grown;
  for (Ring& filling : gapFillings(PolygonClipping::unitedOutlinesTouching(grown), rings))
    joined.push_back(std::move(filling));
  std::vector<Rect> boxes;
  for (const Ring& ring : joined) boxes.push_back(Rect::enclosing(ring));
  double farthest = 0;
  for (const Ring& cut : knife) {
    for (std::size_t k = 0; k < cut.size(); ++k) {
      const Point from = cut[k];
      const Point to = cut[(k + 1) % cut.size()];
      const int steps = std::max(1, static_cast<int>(std::ceil(distance(from, to) / 0.05)));
      for (int step = 0; step < steps; ++step) {
        const Point p = from + (to - from) * (static_cast<double>(step) / steps);
        // Rings whose box lies farther than the nearest so far cannot come nearer, and once a
        // point lies no farther than the farthest so far it cannot change the answer.
        double nearest = 1e9;
        for (std::size_t r = 0; r < joined.size() && nearest > farthest; ++r) {
          if (!boxes[r].grownBy(nearest).contains(p)) continue;
          const Ring& ring = joined[r];
          if (testing::detail::inside(p, ring)) {
            nearest = 0;
            continue;
          }
          for (std::size_t j = 0; j < ring.size(); ++j) {
            nearest = std::min(
                nearest, testing::detail::pointSegment(p, ring[j], ring[(j + 1) % ring.size()]));
          }
        }
        farthest = std::max(farthest, nearest);
      }
    }
  }
  return farthest;
}

TEST(KnifeUnion, ABlendOfNearlyCoincidingShapesIsCutRoundEveryShapeGrown) {
  for (const int copies : {40, 80}) {
    expectKnifeHoldsEveryGrownShape("blend of " + std::to_string(copies),
                                    testing::ellipseBlendSVG(copies));
  }
}

TEST(KnifeUnion, DetailedClipArtIsCutRoundEveryShapeGrown) {
  // A cake whose bottom tier is a blend of 65 ellipses, and a cheetah of 700 shapes.
  for (const char* stamp : {"food/dessert/cartoon/pink_cake", "animals/mammals/cats/cheetah"}) {
    const std::optional<QByteArray> svg = testing::stampSVG(QString::fromLatin1(stamp));
    ASSERT_TRUE(svg) << stamp;
    expectKnifeHoldsEveryGrownShape(stamp, *svg);
  }
}

// The crossing of the two rings nearest `near`.
std::optional<Point> crossingNear(const Ring& first, const Ring& second, Point near) {
  std::optional<Point> nearest;
  for (std::size_t i = 0; i < first.size(); ++i) {
    const Point a = first[i], b = first[(i + 1) % first.size()];
    for (std::size_t j = 0; j < second.size(); ++j) {
      const Point c = second[j], d = second[(j + 1) % second.size()];
      if (!testing::detail::properlyCross(a, b, c, d)) continue;
      const Point at = a + (b - a) * (cross(c - a, d - c) / cross(b - a, d - c));
      if (!nearest || distance(at, near) < distance(*nearest, near)) nearest = at;
    }
  }
  return nearest;
}

// A bar leaning out of a square at 40 degrees leaves a notch open at 140 degrees on one side
// of it, which the knife cuts as it is: it turns where the two grown outlines cross. The bar's
// edge bends a few degrees just past that crossing, so the union has a short edge between the
// square's edge and the bar's next one; a gap's filling across the notch took the notch's
// corner off the knife, a triangle of backing that no shape grown and no gap asked for.
TEST(KnifeUnion, WhereTwoShapesCrossAtAnOpenAngleTheKnifeTurnsAtTheirCrossing) {
  struct Case {
    const char* bar;
    double margin;
    Point crossing;  // about where the grown outlines cross on the open side
  };
  const Case cases[] = {
      {"M 14 14 L 18.977736 9.823183 L 27.367073 2 L 30.367073 2 L 17 14 Z", 0.5, {18.585, 9.5}},
      {"M 14 14 L 19.276613 9.572396 L 27.397014 2 L 30.397014 2 L 17 14 Z", 1.5, {18.221, 8.5}},
  };
  for (const Case& c : cases) {
    const std::string where = std::string("margin ") + std::to_string(c.margin);
    const QByteArray svg =
        QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 40">)"
                   R"(<path d="M 10 10 L 30 10 L 30 30 L 10 30 Z"/><path d=")") +
        c.bar + R"("/></svg>)";
    const std::optional<testing::ImportedDrawing> drawing = testing::importedDrawing(svg, 40);
    ASSERT_TRUE(drawing) << where;
    std::vector<Ring> grown;
    for (const Subpath& shape : drawing->shapes.subpaths) {
      const std::optional<CutPath> alone = CutPath{{shape}}.offset(c.margin, drawing->sizeMM);
      ASSERT_TRUE(alone) << where;
      grown.push_back(testing::detail::ringsInMillimetres(*alone, drawing->sizeMM).front());
    }
    const std::optional<Point> crossing = crossingNear(grown[0], grown[1], c.crossing);
    ASSERT_TRUE(crossing) << where;
    const std::vector<Ring> knife = knifeOf(*drawing, c.margin);
    ASSERT_EQ(knife.size(), 1u) << where;
    double nearest = HUGE_VAL;
    for (std::size_t k = 0; k < knife[0].size(); ++k) {
      nearest = std::min(nearest, testing::detail::pointSegment(
                                      *crossing, knife[0][k], knife[0][(k + 1) % knife[0].size()]));
    }
    EXPECT_LE(nearest, kOnGrid) << where;
  }
}

// How a shape is grown alone for the knife to be measured against: as the knife's own offset
// grows it, or by the clipping library's exact offset, which knows nothing of how the knife's
// offset joins and thins its edges.
enum class GrownAlone { asTheKnifeGrowsIt, exactly };

std::vector<Ring> grownAlone(const Subpath& shape, double margin, Size size, GrownAlone growth) {
  if (growth == GrownAlone::asTheKnifeGrowsIt) {
    const std::optional<CutPath> alone = CutPath{{shape}}.offset(margin, size);
    return alone ? testing::detail::ringsInMillimetres(*alone, size) : std::vector<Ring>{};
  }
  Ring polygon = shape.flattened(CutPath::kOutlineFlatteningTolerance);
  for (Point& p : polygon) p = {p.x * size.width, p.y * size.height};
  return PolygonClipping::offsetOutlines(polygon, margin);
}

// How far the knife of the drawing at `margin` reaches past what its shapes grown alone and
// their gaps' fillings cover.
double farthestBeyondWhatIsJoined(const testing::ImportedDrawing& drawing, double margin,
                                  GrownAlone growth = GrownAlone::asTheKnifeGrowsIt) {
  const std::vector<Ring> knife = knifeOf(drawing, margin);
  std::vector<Ring> grown;
  for (const Subpath& shape : drawing.shapes.subpaths) {
    for (Ring& ring : grownAlone(shape, margin, drawing.sizeMM, growth))
      grown.push_back(std::move(ring));
  }
  return farthestBeyondWhatIsJoined(knife, grown);
}

// The knife of every third drawing installed, at a margin that joins letters and one that
// joins most pieces: nowhere does it reach past what a shape grown alone or a gap's filling
// covers.
TEST(KnifeUnion, InstalledClipArtIsCutNoFurtherThanItsShapesGrownAndTheirGapsFilled) {
  QStringList files;
  QDirIterator found(QStringLiteral("/usr/share/tuxpaint/stamps"), {QStringLiteral("*.svg")},
                     QDir::Files, QDirIterator::Subdirectories);
  while (found.hasNext()) files << found.next();
  ASSERT_FALSE(files.isEmpty());
  files.sort();
  for (qsizetype i = 0; i < files.size(); i += 3) {
    QFile file(files[i]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << files[i].toStdString();
    const std::optional<testing::ImportedDrawing> drawing =
        testing::importedDrawing(file.readAll(), 50);
    if (!drawing) continue;
    for (const double margin : {0.5, 1.5}) {
      EXPECT_LE(farthestBeyondWhatIsJoined(*drawing, margin), kBeyondWhatIsJoined)
          << files[i].toStdString() << ", margin " << margin;
    }
  }
}

// A button's rounded rectangle with the letters of its caption on it, placed 50 mm tall: the
// arms of its y stand at one height, and the walls of the narrow notch between them grown past
// each other made a loop that hung from that height by a touch alone, a tooth of backing on
// the button's top edge. Measured against each shape grown exactly, for the knife's own growth
// of the y held the tooth too.
TEST(KnifeUnion, AButtonWithItsCaptionIsCutNoFurtherThanItsShapesGrown) {
  QFile file(QStringLiteral(GLIMRA_SOURCE_DIR "/tests/model/fixtures/button_tooth.svg"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray svg = file.readAll();
  const std::optional<Rect> source = svgSourceRectangle(svg);
  ASSERT_TRUE(source);
  const std::optional<testing::ImportedDrawing> drawing =
      testing::importedDrawing(svg, 50 * source->width / source->height);
  ASSERT_TRUE(drawing);
  for (const double margin : {0.5, 1.5}) {
    EXPECT_LE(farthestBeyondWhatIsJoined(*drawing, margin, GrownAlone::exactly),
              kBeyondWhatIsJoined)
        << "margin " << margin;
  }
}

}  // namespace
}  // namespace glimra
