#include "geometry/deferred_cut_resolver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThreadPool>

#include "support/event_wait.h"
#include "support/geometry_test_support.h"
#include "support/held_workers.h"

namespace glimra {
namespace {

namespace resolver = PlacementCutResolver;
constexpr CutAsker kTiles = CutAsker::canvasTiles;
constexpr CutAsker kFrame = CutAsker::selectionFrame;

// A perforated outline with a margin, whose cut differs from the outline as drawn and carries
// the placement's peel tab.
Sticker stickerWithMargin(double marginMM) {
  StickerCutLayer layer;
  layer.id = Uuid::random();
  layer.name = "Outline";
  layer.path = testing::polygonPath({{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}});
  layer.cutMarginMM = marginMM;
  layer.perfCut = true;
  Sticker sticker;
  sticker.id = Uuid::random();
  sticker.cutLayers = {layer};
  return sticker;
}

Placement placementOf(const Sticker& sticker) {
  Placement placement;
  placement.id = Uuid::random();
  placement.stickerID = sticker.id;
  placement.size = {150, 150};
  placement.peelTab = PeelTab{};
  return placement;
}

// The resolutions run on a pool of the test's own, held at will: what the window's thread
// is answered while a resolution waits or runs is then certain.
struct DeferredCutResolverTest : ::testing::Test {
  QThreadPool pool;
  DeferredCutResolver cuts{&pool};
  QSignalSpy landed{&cuts, &DeferredCutResolver::landed};

  DeferredCutResolverTest() { pool.setMaxThreadCount(1); }

  // Until every resolution wanted has landed, each telling so.
  void waitForLanding() {
    while (!cuts.isSettled()) ASSERT_TRUE(landed.wait(testing::kEventWaitCapMs));
  }
};

TEST_F(DeferredCutResolverTest, StandsInWithThePlainOutlineThenTheLastCutUntilTheNewOneLands) {
  Sticker sticker = stickerWithMargin(2);
  const Placement placement = placementOf(sticker);
  {
    testing::HeldWorkers held(pool);
    const DeferredCutResolver::Answer first = cuts.resolution(kTiles, placement, sticker);
    EXPECT_FALSE(first.exact);
    ASSERT_EQ(first.resolution->cuts.size(), 1u);
    EXPECT_EQ(first.resolution->cuts[0].path, sticker.cutLayers[0].path) << "the outline as drawn";
    EXPECT_FALSE(first.resolution->tab);
    EXPECT_FALSE(cuts.isSettled());
  }
  waitForLanding();
  const DeferredCutResolver::Answer landedAnswer = cuts.resolution(kTiles, placement, sticker);
  EXPECT_TRUE(landedAnswer.exact);
  EXPECT_EQ(*landedAnswer.resolution, resolver::resolution(placement, sticker));
  EXPECT_TRUE(landedAnswer.resolution->tab);

  // A new margin, then a new size: the cut landed at the old margin stands in for both, and
  // the size the asker moved on to is all that is worked out.
  sticker.cutLayers[0].cutMarginMM = 3;
  Placement larger = placement;
  larger.size = {200, 200};
  {
    testing::HeldWorkers held(pool);
    const DeferredCutResolver::Answer meanwhile = cuts.resolution(kTiles, placement, sticker);
    EXPECT_FALSE(meanwhile.exact);
    EXPECT_EQ(*meanwhile.resolution, *landedAnswer.resolution);
    EXPECT_EQ(*cuts.resolution(kTiles, larger, sticker).resolution, *landedAnswer.resolution);
  }
  waitForLanding();
  EXPECT_EQ(*cuts.resolution(kTiles, larger, sticker).resolution,
            resolver::resolution(larger, sticker));
  EXPECT_FALSE(resolver::storedResolution(resolver::cacheKey(placement, sticker)))
      << "the size moved on from was given up";
}

// Each view wants its own cut of each placement: copies of one sticker at one size never
// share a request whatever their tabs, a view's new size gives up only its own older wish,
// and each landing names the placement and the view it was for.
TEST_F(DeferredCutResolverTest, EachViewAndEachCopyWantsItsOwnCut) {
  const Sticker sticker = stickerWithMargin(2);
  const Placement tabbed = placementOf(sticker);
  Placement plain = placementOf(sticker);
  plain.peelTab.reset();
  Placement resized = tabbed;
  resized.size = {120, 120};
  {
    testing::HeldWorkers held(pool);
    // While they wait, copies stand in with one copy of the outlines as drawn, not each its
    // own copy of every path.
    EXPECT_EQ(cuts.resolution(kTiles, tabbed, sticker).resolution,
              cuts.resolution(kTiles, plain, sticker).resolution);
    cuts.layerOutlineBounds(kFrame, tabbed, sticker);
    cuts.resolution(kTiles, resized, sticker);
  }
  waitForLanding();
  EXPECT_EQ(*cuts.resolution(kTiles, plain, sticker).resolution,
            resolver::resolution(plain, sticker));
  EXPECT_FALSE(cuts.resolution(kTiles, plain, sticker).resolution->tab);
  EXPECT_EQ(*cuts.resolution(kTiles, resized, sticker).resolution,
            resolver::resolution(resized, sticker));
  EXPECT_TRUE(cuts.layerOutlineBounds(kFrame, tabbed, sticker).exact)
      << "the canvas's new size gave up nothing the frame wanted";
  EXPECT_FALSE(resolver::storedResolution(resolver::cacheKey(tabbed, sticker)));

  std::vector<std::pair<Uuid, CutAsker>> told;
  for (const QList<QVariant>& signal : landed) {
    told.emplace_back(signal[0].value<Uuid>(), signal[1].value<CutAsker>());
  }
  EXPECT_THAT(told, ::testing::UnorderedElementsAre(std::pair{plain.id, kTiles},
                                                    std::pair{tabbed.id, kFrame},
                                                    std::pair{tabbed.id, kTiles}));
}

TEST_F(DeferredCutResolverTest, AKeyGivenUpBeforeItsTurnIsNeverResolved) {
  Sticker sticker = stickerWithMargin(1);
  const Placement placement = placementOf(sticker);
  Sticker given = sticker;
  {
    testing::HeldWorkers held(pool);
    EXPECT_FALSE(cuts.resolution(kTiles, placement, given).exact);
    // The slider moves on before the first margin's turn came.
    sticker.cutLayers[0].cutMarginMM = 1.25;
    EXPECT_FALSE(cuts.resolution(kTiles, placement, sticker).exact);
  }
  waitForLanding();
  EXPECT_TRUE(cuts.resolution(kTiles, placement, sticker).exact);
  EXPECT_FALSE(resolver::storedResolution(resolver::cacheKey(placement, given)))
      << "the first margin was never worked out";
  EXPECT_EQ(landed.count(), 1);
}

TEST_F(DeferredCutResolverTest, OutlineBoundsStandInWithTheDrawnOutlineAndSkipTheTab) {
  const Sticker sticker = stickerWithMargin(2);
  const Placement placement = placementOf(sticker);
  {
    testing::HeldWorkers held(pool);
    const DeferredCutResolver::Bounds meanwhile =
        cuts.layerOutlineBounds(kFrame, placement, sticker);
    EXPECT_FALSE(meanwhile.exact);
    ASSERT_TRUE(meanwhile.box);
    EXPECT_NEAR(meanwhile.box->width, 0.6 * 150, 1e-9);
  }
  waitForLanding();
  const DeferredCutResolver::Bounds bounds = cuts.layerOutlineBounds(kFrame, placement, sticker);
  EXPECT_TRUE(bounds.exact);
  EXPECT_EQ(bounds.box, resolver::layerOutlineBounds(sticker, placement.sizeMM(), placement.size));
}

TEST(DeferredCutResolver, WithoutAPoolEveryAnswerIsResolvedAtOnce) {
  DeferredCutResolver cuts(nullptr);
  const Sticker sticker = stickerWithMargin(2);
  const Placement placement = placementOf(sticker);
  const DeferredCutResolver::Answer answer = cuts.resolution(kTiles, placement, sticker);
  EXPECT_TRUE(answer.exact);
  EXPECT_EQ(*answer.resolution, resolver::resolution(placement, sticker));
  EXPECT_TRUE(cuts.isSettled());
}

}  // namespace
}  // namespace glimra
