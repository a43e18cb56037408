#include "ui/canvas/canvas_snapping.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "geometry/placement_cut_resolver.h"
#include "geometry/resolved_cuts_cache_store.h"
#include "sheet_fixture.h"
#include "support/geometry_test_support.h"
#include "ui/canvas/canvas_interaction.h"

namespace glimra {
namespace {

constexpr Size kSheet{384, 672};

Placement placed(Point centre, Size size, Uuid sticker = Uuid::random()) {
  return testing::SheetFixture::makePlacement(sticker, centre, size);
}

struct Guide {
  SnapGuide::Axis axis;
  double position;
  friend bool operator==(const Guide&, const Guide&) = default;
};

std::vector<Guide> guidesOf(const SnapResult& result) {
  std::vector<Guide> guides;
  for (const SnapGuide& guide : result.guides) guides.push_back({guide.axis, guide.position});
  return guides;
}

constexpr auto V = SnapGuide::Axis::vertical;
constexpr auto H = SnapGuide::Axis::horizontal;

TEST(ComputeSnap, SheetEdgesCentresAndTheThreshold) {
  struct Case {
    const char* name;
    Point proposed;
    Size size;
    Point expected;
    std::vector<Guide> guides;
  };
  const Case cases[] = {
      {"left edge 5.9 from the sheet's edge snaps", {55.9, 300}, {100, 50}, {50, 300}, {{V, 0}}},
      {"at exactly 6.0 it does not", {56, 300}, {100, 50}, {56, 300}, {}},
      {"bottom edge snaps to the sheet's bottom", {100, 645}, {40, 60}, {100, 642}, {{H, 672}}},
      {"centre snaps to the sheet's centre lines",
       {190, 339},
       {40, 40},
       {192, 336},
       {{V, 192}, {H, 336}}},
      // Edges 3, 383 and 193: each wins, the mid edge last, so left and right end at 2 and 382.
      {"several edges win; the last decides",
       {193, 300},
       {380, 40},
       {192, 300},
       {{V, 0}, {V, 384}, {V, 192}}},
      {"far from everything stays put", {100, 100}, {40, 40}, {100, 100}, {}},
  };
  for (const Case& c : cases) {
    const Placement dragged = placed(c.proposed, c.size);
    const SnapResult result =
        computeSnap(dragged.id, {dragged}, nullptr, c.proposed, c.size, kSheet);
    EXPECT_EQ(result.centre, c.expected) << c.name;
    EXPECT_EQ(guidesOf(result), c.guides) << c.name;
  }
}

TEST(ComputeSnap, OtherPlacementsAreCandidatesHiddenOrNot) {
  Placement other = placed({100, 100}, {60, 60});  // edges 70 and 130
  other.visible = false;
  const Placement dragged = placed({0, 0}, {40, 40});
  // The dragged left edge at 132 meets the other's right edge at 130.
  const SnapResult result =
      computeSnap(dragged.id, {other, dragged}, nullptr, {152, 400}, {40, 40}, kSheet);
  EXPECT_EQ(result.centre, (Point{150, 400}));
  EXPECT_EQ(guidesOf(result), (std::vector<Guide>{{V, 130}}));
}

// A drag never resolves a cut: a sticker whose outline at its size is not resolved yet snaps
// with its frame, and with its outline once the canvas's cut has landed.
TEST(ComputeSnap, CutOutlinesSnapWhereTheyAreAndMissingStickersWithTheirFrame) {
  // A sticker cut along the middle half of its box: a 100-point placement's cut spans 50. Its
  // right side is its own, so that no other test has resolved its outline before.
  const double right = 0.75 + 1e-6 * QRandomGenerator::global()->bounded(1000);
  Sticker sticker;
  sticker.id = Uuid::random();
  sticker.cutLayers = {testing::cutLayer(
      testing::polygonPath({{0.25, 0.25}, {right, 0.25}, {right, 0.75}, {0.25, 0.75}}))};
  const CutNodeBounds bounds([&](const Uuid& id) { return id == sticker.id ? &sticker : nullptr; });

  // Its outline's left edge (centre − 25) lies 4 from the sheet's edge; its frame's does not.
  const Placement cut = placed({29, 300}, {100, 100}, sticker.id);
  const SnapResult unresolved = computeSnap(cut.id, {cut}, &bounds, {29, 300}, {100, 100}, kSheet);
  EXPECT_EQ(unresolved.centre, (Point{29, 300}));
  EXPECT_FALSE(ResolvedCutsCacheStore::shared().layerOutline(
      PlacementCutResolver::layerOutlineKey(sticker.cutLayers[0], cut.sizeMM())))
      << "the drag resolved the outline";

  PlacementCutResolver::resolvedCuts(cut, sticker);  // as the canvas's cut lands
  const SnapResult withOutline = computeSnap(cut.id, {cut}, &bounds, {29, 300}, {100, 100}, kSheet);
  EXPECT_EQ(withOutline.centre, (Point{25, 300}));

  const Placement missing = placed({29, 300}, {100, 100});
  const SnapResult framed =
      computeSnap(missing.id, {missing}, &bounds, {29, 300}, {100, 100}, kSheet);
  EXPECT_EQ(framed.centre, (Point{29, 300}));

  // Turning a placement changes nothing: it snaps with its unturned rectangle.
  Placement turned = cut;
  turned.rotation = 0.7;
  EXPECT_EQ(computeSnap(turned.id, {turned}, &bounds, {29, 300}, {100, 100}, kSheet).centre,
            withOutline.centre);
}

TEST(CanvasInteraction, RectBetweenAndTheEndsOfGestures) {
  EXPECT_EQ(CanvasInteraction::rectBetween(Point{10, 40}, Point{30, 20}), (Rect{10, 20, 20, 20}));
  EXPECT_EQ(CanvasInteraction::rectBetween(Point{10, 40}, std::nullopt), std::nullopt);
  EXPECT_EQ(CanvasInteraction::rectBetween(std::nullopt, Point{1, 1}), std::nullopt);

  CanvasInteraction interaction;
  int announced = 0;
  QObject::connect(&interaction, &CanvasInteraction::changed, [&] { ++announced; });
  interaction.update([](CanvasInteraction::Fields& f) {
    f.dragID = Uuid::random();
    f.snapGuides = {SnapGuide{}};
    f.pathDragSymmetric = false;
    f.pathDragTarget = CanvasInteraction::BBoxMoveTarget{};
    f.pathMarqueeStart = Point{1, 2};
    f.pathMarqueeCurrent = Point{5, 6};
  });
  interaction.endDrag();
  interaction.resetPathDrag();
  EXPECT_EQ(announced, 3);
  const CanvasInteraction::Fields& f = interaction.fields();
  EXPECT_FALSE(f.dragID);
  EXPECT_TRUE(f.snapGuides.empty());
  EXPECT_TRUE(f.pathDragSymmetric);
  EXPECT_FALSE(f.pathDragTarget);
  // The editor's node marquee is its own to end.
  EXPECT_EQ(interaction.pathMarqueeRect(), (Rect{1, 2, 4, 4}));
}

}  // namespace
}  // namespace glimra
