// The knife follows what a shape fills. At no margin a drawing is cut along the edge of its
// ink, and a part of a path that runs out and straight back (a line written to a circle's
// centre, a spur) fills nothing and is not cut; a shrinking margin cuts every piece that has an
// inset inside it by the margin, never on its outline, never with a notch down a needle.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/placement_cut_resolver.h"
#include "geometry/vector_drawing.h"
#include "model/segment_grid.h"
#include "model/sheet_units.h"
#include "support/clip_art.h"
#include "support/cut_clearance.h"
#include "support/geometry_test_support.h"
#include "support/traced_artwork.h"

namespace glimra {
namespace {

using Ring = std::vector<Point>;

// A drawing `widthMM` wide and as tall as its view box is, filled in one colour.
QByteArray filledDrawing(const std::string& pathData, double widthMM = 20) {
  return QByteArray::fromStdString(
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" width=")" +
      std::to_string(widthMM) + R"(mm" height=")" + std::to_string(widthMM) +
      R"(mm"><path fill="#2060c0" d=")" + pathData + R"("/></svg>)");
}

// The cuts the resolver makes for a placement at `sizeMM` of a sticker whose one layer, of
// `kind`, has `artwork` as its path and is cut at `margin`.
CutPath resolvedKnife(const CutPath& artwork, StickerCutLayer::Kind kind, Size sizeMM,
                      double margin) {
  Sticker sticker;
  sticker.id = Uuid::random();
  sticker.cutLayers = {testing::cutLayer(artwork)};
  sticker.cutLayers[0].kind = kind;
  sticker.cutLayers[0].cutMarginMM = margin;
  Placement placement;
  placement.stickerID = sticker.id;
  placement.size = {sizeMM.width * kSheetPointsPerMM, sizeMM.height * kSheetPointsPerMM};
  CutPath knife;
  for (const ResolvedPlacementCut& cut : PlacementCutResolver::resolvedCuts(placement, sticker))
    knife.subpaths.insert(knife.subpaths.end(), cut.path.subpaths.begin(), cut.path.subpaths.end());
  return knife;
}

// The same for an imported drawing.
CutPath resolvedKnife(const QByteArray& svg, Size sizeMM, double margin) {
  const std::optional<std::vector<Subpath>> shapes = importSVGCutPath(svg);
  if (!shapes) return {};
  return resolvedKnife(CutPath{*shapes}, StickerCutLayer::Kind::svg, sizeMM, margin);
}

// The drawing as printed on its box: which pixels carry ink, at `pixelsPerMM`.
struct Print {
  QImage image;
  double pixelsPerMM = 0;

  bool inked(int x, int y) const {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
           qAlpha(image.pixel(x, y)) >= 128;
  }
  // Whether every pixel within `radius` millimetres of `p` carries ink, or any does.
  bool allInkedNear(Point p, double radius, bool all) const {
    const double r = radius * pixelsPerMM;
    const double cx = p.x * pixelsPerMM, cy = p.y * pixelsPerMM;
    for (int y = int(std::floor(cy - r)); y <= int(std::ceil(cy + r)); ++y) {
      for (int x = int(std::floor(cx - r)); x <= int(std::ceil(cx + r)); ++x) {
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) > r) continue;
        if (inked(x, y) != all) return !all;
      }
    }
    return all;
  }
};

Print printed(const QByteArray& svg, Size sizeMM, double pixelsPerMM) {
  const QSize pixels(int(std::lround(sizeMM.width * pixelsPerMM)),
                     int(std::lround(sizeMM.height * pixelsPerMM)));
  const std::optional<QImage> image = VectorDrawing::draw(svg, [&](QSizeF) { return pixels; });
  return {image ? *image : QImage(), pixelsPerMM};
}

// How the knife lies against the printed ink at no margin: along its edge.
struct AlongInk {
  bool knifeInInk = false;       // a point of the knife with ink all round it
  double knifeAwayFromInk = 0;   // the farthest point of the knife from any ink, roughly
  bool inkOutsideKnife = false;  // ink neither inside the knife nor near it
};

AlongInk measureAlongInk(const CutPath& knife, const Print& print, Size size, double near) {
  const std::vector<Ring> rings = testing::detail::ringsInMillimetres(knife, size);
  AlongInk result;
  for (const Ring& ring : rings) {
    testing::detail::walkRing(ring, [&](Point p) {
      if (print.allInkedNear(p, 0.1, true)) result.knifeInInk = true;
      if (!print.allInkedNear(p, near, false)) result.knifeAwayFromInk = near;
    });
  }
  for (int y = 0; y < print.image.height(); ++y) {
    for (int x = 0; x < print.image.width(); ++x) {
      if (!print.inked(x, y)) continue;
      const Point p{(x + 0.5) / print.pixelsPerMM, (y + 0.5) / print.pixelsPerMM};
      const auto holds = [&](const Ring& ring) { return testing::detail::inside(p, ring); };
      if (std::any_of(rings.begin(), rings.end(), holds)) continue;
      if (testing::farthestFrom({{p}}, rings, false) > near) result.inkOutsideKnife = true;
    }
  }
  return result;
}

TEST(KnifeFollowsFill, AtNoMarginAPathThatRunsOutAndStraightBackIsNotCut) {
  struct Case {
    std::string name;
    std::string path;
  };
  const std::vector<Case> cases{
      // A circle as older drawing programs write one: two half arcs, a line to the centre.
      {"circle with a line to its centre",
       "M 50,10 A 40,40 0 1,1 50,90 A 40,40 0 1,1 50,10 L 50,50 z"},
      {"square with a spur inwards", "M 10,10 L 90,10 L 90,90 L 50,90 L 50,40 L 50,90 L 10,90 z"},
      {"square with a spur outwards", "M 20,20 L 80,20 L 80,80 L 50,80 L 50,98 L 50,80 L 20,80 z"},
      {"square run out and back twice",
       "M 10,10 L 90,10 L 90,90 L 50,90 L 50,40 L 50,90 L 50,40 L 50,90 L 10,90 z"},
      {"square with a spur drawn in steps",
       "M 10,10 L 90,10 L 90,90 L 50,90 L 50,70 L 50,40 L 50,60 L 50,90 L 10,90 z"},
      {"square with a spur that returns past its start",
       "M 10,10 L 90,10 L 90,90 L 60,90 L 50,90 L 50,40 L 50,90 L 10,90 z"},
  };
  const Size size{20, 20};
  for (const Case& c : cases) {
    const QByteArray svg = filledDrawing(c.path);
    const CutPath knife = resolvedKnife(svg, size, 0);
    ASSERT_FALSE(knife.isEmpty()) << c.name;
    const Print print = printed(svg, size, 20);
    ASSERT_FALSE(print.image.isNull()) << c.name;
    const AlongInk along = measureAlongInk(knife, print, size, 0.2);
    EXPECT_FALSE(along.knifeInInk) << c.name;
    EXPECT_EQ(along.knifeAwayFromInk, 0) << c.name;
    EXPECT_FALSE(along.inkOutsideKnife) << c.name;
  }
}

// A disc written with a line to its centre whose way back to the rim was written with rounded
// decimals, missing the way out by a millionth to a ten-thousandth of the box, on either side
// of it: placed 50 mm wide, the knife runs round the rim and not down the slit.
TEST(KnifeFollowsFill, AtNoMarginANeedleWrittenWithRoundedDecimalsIsNotCut) {
  const Size size{50, 50};
  for (const char* rim :
       {"50.0001", "50.0002", "50.00053", "50.001", "50.004", "50.01", "49.9998", "49.99"}) {
    const std::string where = std::string("back to ") + rim + ",10";
    const QByteArray svg = filledDrawing(
        std::string("M50,10 A40,40 0 0 1 50,90 A40,40 0 0 1 ") + rim + ",10 L50,50 z", 50);
    const CutPath knife = resolvedKnife(svg, size, 0);
    ASSERT_EQ(knife.subpaths.size(), 1u) << where;
    const Print print = printed(svg, size, 20);
    ASSERT_FALSE(print.image.isNull()) << where;
    const AlongInk along = measureAlongInk(knife, print, size, 0.2);
    EXPECT_FALSE(along.knifeInInk) << where;
    EXPECT_EQ(along.knifeAwayFromInk, 0) << where;
    EXPECT_FALSE(along.inkOutsideKnife) << where;
  }
}

TEST(KnifeFollowsFill, AtNoMarginEveryOtherPathIsCutAsDrawn) {
  // A spike of ink however thin is a part of the shape, and so is a curve that runs back.
  // So is one a hundredth of a millimetre wide at its base, a star's narrow point and a
  // hairline wedge of their own.
  const std::vector<std::string> paths{
      "M 10,10 L 90,10 L 90,90 L 50.2,90 L 50,40 L 49.8,90 L 10,90 z",
      "M 10,10 L 90,10 L 90,80 L 50.004,80 L 50,98 L 49.996,80 L 10,80 z",
      "M 50,2 L 50.004,60 L 90,90 L 50,70 L 10,90 L 49.996,60 z",
      "M 10,50 L 90,50 L 10,50.008 z",
      "M 10,50 C 10,10 90,10 90,50 C 90,10 10,10 10,50 z",
      "M 50,10 A 40,40 0 1,1 50,90 A 40,40 0 1,1 50,10 z",
  };
  for (const std::string& path : paths) {
    const QByteArray svg = filledDrawing(path);
    const std::optional<std::vector<Subpath>> shapes = importSVGCutPath(svg);
    ASSERT_TRUE(shapes) << path;
    EXPECT_EQ(resolvedKnife(svg, {20, 20}, 0), CutPath{*shapes}) << path;
  }
}

// How far a shrunk cut may lie from where the margin puts it: the offset thins its rings by up
// to this much.
constexpr double kInsetTolerance = 0.06;

// How a shrunk knife lies in one shape of the artwork, a ring in millimetres: the rings of the
// knife inside the shape or on its outline are its cut.
struct InsetOfShape {
  bool hasInset = false;    // some point of the shape lies deeper than the margin
  std::size_t cuts = 0;     // rings of the knife in the shape
  std::size_t points = 0;   // points of those, a hundredth of a millimetre apart
  std::size_t outside = 0;  // of them, outside the shape or on its outline
  std::size_t shallow = 0;  // of them, nearer its outline than the margin
  // A point deeper than the margin that no cut holds, away from the shape's corners, where a
  // mitre legitimately leaves some of the inset out.
  bool deepPointUncut = false;
};

// The shape's corners: its vertices where it turns by more than 20 degrees.
std::vector<Point> cornersOf(const Ring& shape) {
  std::vector<Point> corners;
  const std::size_t n = shape.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point in = shape[i] - shape[(i + n - 1) % n];
    const Point out = shape[(i + 1) % n] - shape[i];
    if (dot(in, out) < std::cos(20 * M_PI / 180) * length(in) * length(out)) {
      corners.push_back(shape[i]);
    }
  }
  return corners;
}

InsetOfShape insetOf(const Ring& shape, const std::vector<Ring>& knife, double margin) {
  InsetOfShape result;
  const SegmentGrid outline(shape);
  const auto deeperThan = [&](Point p, double depth) {
    return outline.containsEvenOdd(p) && !outline.hasEdgeCloserThan(p, depth);
  };
  std::vector<const Ring*> cuts;
  const Rect box = Rect::enclosing(shape);
  for (const Ring& ring : knife) {
    if (!box.grownBy(0.01).contains(ring.front())) continue;
    const auto inShape = [&](Point p) {
      return outline.containsEvenOdd(p) || outline.hasEdgeCloserThan(p, 0.01);
    };
    const auto held = std::count_if(ring.begin(), ring.end(), inShape);
    if (2 * static_cast<std::size_t>(held) > ring.size()) cuts.push_back(&ring);
  }
  result.cuts = cuts.size();
  for (const Ring* ring : cuts) {
    testing::detail::walkRing(*ring, [&](Point p) {
      ++result.points;
      if (!deeperThan(p, 0.001)) ++result.outside;
      if (!deeperThan(p, margin - kInsetTolerance)) ++result.shallow;
    });
  }
  const std::vector<Point> corners = cornersOf(shape);
  constexpr double kStep = 0.25;
  for (double y = box.minY() + kStep / 2; y < box.maxY(); y += kStep) {
    for (double x = box.minX() + kStep / 2; x < box.maxX(); x += kStep) {
      const Point p{x, y};
      if (!deeperThan(p, margin + kInsetTolerance)) continue;
      result.hasInset = true;
      const auto holds = [&](const Ring* ring) { return testing::detail::inside(p, *ring); };
      const auto nearCorner = [&](Point corner) { return distance(p, corner) < 4 * margin; };
      if (!std::any_of(cuts.begin(), cuts.end(), holds) &&
          !std::any_of(corners.begin(), corners.end(), nearCorner)) {
        result.deepPointUncut = true;
      }
    }
  }
  return result;
}

// Every shape of the artwork with an inset is cut inside it, never on its outline, and mostly
// the margin in: a fifth of the cut at most comes nearer, where the mitre limit holds the join
// of a thin spike's edges four margins from its tip and the edges either side of it run from
// there. A drawing's shapes keep their insets whole; a shrink that parts a traced piece (a
// horse's legs from its body) cuts its largest part.
void expectEveryInsetCut(const std::string& name, const CutPath& artwork,
                         StickerCutLayer::Kind kind, Size size) {
  for (const double margin : {-0.5, -1.0, -2.5}) {
    const CutPath knife = resolvedKnife(artwork, kind, size, margin);
    const std::vector<Ring> rings = testing::detail::ringsInMillimetres(knife, size);
    const std::vector<Ring> shapes =
        testing::detail::ringsInMillimetres(artwork.withoutNeedles(), size);
    std::size_t insets = 0;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
      const InsetOfShape inset = insetOf(shapes[s], rings, -margin);
      if (!inset.hasInset) continue;
      ++insets;
      const std::string where =
          name + " at " + std::to_string(margin) + " mm, shape " + std::to_string(s);
      ASSERT_GE(inset.cuts, 1u) << where;
      EXPECT_EQ(inset.outside, 0u) << where;
      EXPECT_LE(inset.shallow, inset.points / 5) << where;
      if (kind == StickerCutLayer::Kind::svg) EXPECT_FALSE(inset.deepPointUncut) << where;
    }
    EXPECT_GE(insets, 1u) << name << " at " << margin;
  }
}

// A round road sign: a disc written with a line to its centre, and an arrow on it.
QByteArray discWithArrow() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" width="50mm" height="50mm">
<path fill="#2050b0" d="M 50,5 A 45,45 0 1,1 50,95 A 45,45 0 1,1 50,5 L 50,50 z"/>
<path fill="#ffffff" d="M 22,56 L 52,56 L 52,70 L 78,50 L 52,30 L 52,44 L 22,44 z"/>
</svg>)";
}

TEST(KnifeFollowsFill, AShrinkingMarginCutsEveryShapeInsideItByTheMargin) {
  const std::optional<std::vector<Subpath>> sign = importSVGCutPath(discWithArrow());
  ASSERT_TRUE(sign);
  expectEveryInsetCut("disc with an arrow", CutPath{*sign}, StickerCutLayer::Kind::svg, {50, 50});
  // Traced stickers whose outlines run out into thin spikes: leaves, a horse's mane and tail.
  for (const char* stamp : {"plants/trees/holly_leaves", "animals/mammals/equines/horse"}) {
    const QImage image(QStringLiteral("/usr/share/tuxpaint/stamps/%1.png").arg(stamp));
    ASSERT_FALSE(image.isNull()) << stamp;
    const CutPath artwork = testing::traced(image);
    ASSERT_FALSE(artwork.isEmpty()) << stamp;
    expectEveryInsetCut(stamp, artwork, StickerCutLayer::Kind::imageTrace,
                        testing::placedSize(image, 50));
  }
}

}  // namespace
}  // namespace glimra
