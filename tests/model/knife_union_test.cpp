// The knife of a drawing whose shapes lie on top of one another is one outline round them
// all: every shape grown by the margin on its own lies inside it, and no ring of it crosses
// itself or another. A blend of copies of one ellipse, each moved a hair, grows into outlines
// that cross one another at every step; the clip art is real drawings of hundreds of shapes.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <string>
#include <vector>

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

void expectKnifeHoldsEveryGrownShape(const std::string& name, const QByteArray& svg) {
  for (const double widening : {1.0, 1.4}) {
    const std::optional<testing::ImportedDrawing> drawing =
        testing::importedDrawing(svg, 50, widening);
    ASSERT_TRUE(drawing) << name;
    const Size size = drawing->sizeMM;
    for (const double margin : {0.5, 1.5}) {
      StickerCutLayer layer;
      layer.kind = StickerCutLayer::Kind::svg;
      layer.path = drawing->shapes;
      layer.cutMarginMM = margin;
      // The union's own answer, before any smoothing takes a mitre's tip off.
      const std::string where =
          name + " " + std::to_string(size.width) + " mm wide, margin " + std::to_string(margin);
      const std::vector<Ring> knife = testing::detail::ringsInMillimetres(
          layer.resolvedPath(size, StickerCutLayer::MarginFinish::asOffset), size);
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

}  // namespace
}  // namespace glimra
