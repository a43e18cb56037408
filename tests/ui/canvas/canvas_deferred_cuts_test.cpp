#include <gtest/gtest.h>

#include <QScreen>
#include <QSignalSpy>
#include <QThreadPool>
#include <QWindow>
#include <chrono>
#include <optional>

#include "canvas_widget_fixture.h"
#include "geometry/deferred_cut_resolver.h"
#include "geometry/placement_cut_resolver.h"
#include "support/held_workers.h"
#include "ui/canvas/selection_frame.h"

namespace glimra {
namespace {

// The canvas of a window whose cuts are resolved on a pool of the test's own, held at will.
struct CanvasDeferredCuts : CanvasFixture {
  QThreadPool pool;
  DeferredCutResolver resolver{&pool};
  QSignalSpy landed{&resolver, &DeferredCutResolver::landed};
  Uuid grown;

  void SetUp() override {
    pool.setMaxThreadCount(1);
    cuts = &resolver;
    StickerCutLayer outline = testing::cutLayer(testing::SheetFixture::square(0.25, 0.75));
    outline.cutMarginMM = 3;
    grown = addSticker(std::nullopt, {outline});
    CanvasFixture::SetUp();
    // The grid behind the sheet stands still from here on, so that two pictures compare.
    clock.advance(std::chrono::seconds(31));
    settle();
    QCoreApplication::processEvents();
  }
  // Placed while the pool is held, so that nothing has resolved its cut before.
  Uuid placeGrown() { return place(grown, {200, 200}, {160, 160}); }
};

TEST_F(CanvasDeferredCuts, APaintReturnsWhileTheCutIsHeldAndTheCanvasRepaintsWhenItLands) {
  QImage meanwhile;
  {
    testing::HeldWorkers held(pool);
    placeGrown();
    // Painting with the resolution held on its worker returns, with the outline as drawn.
    meanwhile = repainted();
    EXPECT_FALSE(resolver.isSettled());
  }
  ASSERT_TRUE(landed.wait(testing::kEventWaitCapMs));
  const QImage after = shown();
  EXPECT_NE(after, meanwhile) << "the grown cut is drawn once it lands";
  EXPECT_EQ(after, repainted()) << "without anything else asking for a repaint";
}

TEST_F(CanvasDeferredCuts, ASelectionFrameHugsTheDrawnOutlineUntilTheGrownOneLands) {
  SelectionFrames frames([this](const Uuid& id) { return state.sticker(id); }, &resolver);
  std::optional<Placement> placement;
  {
    testing::HeldWorkers held(pool);
    placement = this->placement(placeGrown());
    EXPECT_DOUBLE_EQ(frames(*placement).width, 80);
  }
  ASSERT_TRUE(landed.wait(testing::kEventWaitCapMs));
  EXPECT_DOUBLE_EQ(frames(*placement).width, 80) << "kept until the landing is told";
  frames.forgetStandIns();
  EXPECT_EQ(frames(*placement), SelectionFrame::of(*placement, state.sticker(grown)));
  EXPECT_GT(frames(*placement).width, 80);
}

}  // namespace
}  // namespace glimra
