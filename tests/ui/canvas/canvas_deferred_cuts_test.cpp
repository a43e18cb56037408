#include <gtest/gtest.h>

#include <QScreen>
#include <QSignalSpy>
#include <QThreadPool>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <optional>

#include "canvas_widget_fixture.h"
#include "geometry/deferred_cut_resolver.h"
#include "geometry/placement_cut_resolver.h"
#include "geometry/resolved_cuts_cache_store.h"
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

  // Until every cut the canvas wants has landed and been drawn: a repaint may ask for more.
  void settleCuts() {
    for (;;) {
      QCoreApplication::processEvents();
      if (resolver.isSettled()) return;
      ASSERT_TRUE(landed.wait(testing::kEventWaitCapMs));
    }
  }

  // The part of a picture of the canvas that shows the sheet: the grid and the zoom bar around
  // it, and the sheet's edge over the grid, follow the clock and the pointer.
  QImage onTheSheet(const QImage& canvasPicture) const {
    const Rect sheet = canvas->displayedView().sheetRect();
    return canvasPicture.copy(
        QRectF(sheet.x, sheet.y, sheet.width, sheet.height).toAlignedRect().adjusted(8, 8, -8, -8));
  }

  // The sheet as a canvas of a window whose cuts are answered at once draws it.
  QImage drawnAtOnce() {
    DeferredCutResolver atOnce(nullptr);
    QWidget other;
    other.resize(window.size());
    auto* layout = new QVBoxLayout(&other);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* fresh = new CanvasWidget({state, library, undo, atOnce}, &other, clock);
    layout->addWidget(fresh);
    other.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&other));
    dismissDevicePicker(*fresh);
    EXPECT_TRUE(
        QTest::qWaitFor([fresh] { return !fresh->isViewMoving(); }, testing::kEventWaitCapMs));
    clock.advance(std::chrono::seconds(31));
    QCoreApplication::processEvents();
    return onTheSheet(fresh->grab().toImage().convertToFormat(QImage::Format_RGB32));
  }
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
  SelectionFrames frames([this](const Uuid& id) { return state.sticker(id); }, resolver);
  std::optional<Placement> placement;
  {
    testing::HeldWorkers held(pool);
    placement = this->placement(placeGrown());
    EXPECT_DOUBLE_EQ(frames(*placement).width, 80);
  }
  ASSERT_TRUE(landed.wait(testing::kEventWaitCapMs));
  EXPECT_DOUBLE_EQ(frames(*placement).width, 80) << "kept until the landing is told";
  frames.forgetStandIns();
  DeferredCutResolver atOnce(nullptr);
  EXPECT_EQ(frames(*placement), SelectionFrame::of(*placement, state.sticker(grown), atOnce));
  EXPECT_GT(frames(*placement).width, 80);
}

// Two copies of one sticker at one size, a peel tab on one alone: each asks for its own cut,
// so however the margin steps and the landings fall, each settles on its own knife. Held
// while both ask, the copy without the tab once took over the request of the one with it,
// which then kept showing the other's cut without its tab.
TEST_F(CanvasDeferredCuts, CopiesWithDifferentTabsSettleOnTheirOwnCutsAfterMarginSteps) {
  StickerCutLayer outline = testing::cutLayer(testing::SheetFixture::square(0.2, 0.8), true);
  outline.cutMarginMM = 1;
  const Uuid perforated = addSticker(std::nullopt, {outline});
  const Uuid tabbed = place(perforated, {150, 200}, {160, 160});
  editPlacement(tabbed, [](Placement& p) { p.peelTab = PeelTab{true, 5, 0}; });
  place(perforated, {280, 420}, {160, 160});
  settleCuts();
  for (const double margin : {1.5, 2.0, 2.5}) {
    {
      testing::HeldWorkers held(pool);
      state.updateSticker(perforated, [&](Sticker& s) { s.cutLayers[0].cutMarginMM = margin; });
      repainted();
    }
    settleCuts();
  }
  const QImage settled = repainted();
  EXPECT_EQ(onTheSheet(settled), onTheSheet(shown()))
      << "the landings were drawn without anything else asking";
  EXPECT_EQ(onTheSheet(settled), drawnAtOnce());
}

// A drag of a resize handle asks for a cut at every size it passes, each giving up the last:
// what is worked out is the size it ends on, not every size on the way.
TEST_F(CanvasDeferredCuts, AResizeDragWorksOutTheSizeItEndsOnAlone) {
  const Uuid id = placeGrown();
  state.setSelection({id});
  settleCuts();
  const Size before = placement(id).sizeMM();
  std::vector<Size> passed;
  QObject::connect(&state, &AppState::placementsChanged, canvas,
                   [&] { passed.push_back(placement(id).sizeMM()); });
  {
    testing::HeldWorkers held(pool);
    const SelectionFrame frame = SelectionFrame::of(placement(id), state.sticker(grown), resolver);
    const QPointF handle =
        onCanvas(frame.sheetPoint(placement(id), {frame.width / 2, frame.height / 2}));
    mouse(QEvent::MouseButtonPress, handle, Qt::LeftButton);
    for (int step = 1; step <= 8; ++step) {
      mouse(QEvent::MouseMove, handle + QPointF(7, 7) * step, Qt::LeftButton);
      // Each size is drawn, its cut line and its frame asked for.
      repainted();
    }
    mouse(QEvent::MouseButtonRelease, handle + QPointF(56, 56), Qt::NoButton);
    repainted();
  }
  settleCuts();
  std::sort(passed.begin(), passed.end(), [](Size a, Size b) { return a.width < b.width; });
  passed.erase(std::unique(passed.begin(), passed.end()), passed.end());
  std::erase(passed, before);
  ASSERT_GE(passed.size(), 4u) << "the drag passed many sizes";
  const StickerCutLayer& layer = state.sticker(grown)->cutLayers[0];
  const auto worked = [&](Size sizeMM) {
    return ResolvedCutsCacheStore::shared().layerOutline(
               PlacementCutResolver::layerOutlineKey(layer, sizeMM)) != nullptr;
  };
  EXPECT_TRUE(worked(placement(id).sizeMM())) << "the size it ended on";
  // Held until the button was let go, none had started: the size it ended on alone, where a
  // running one would have made two.
  EXPECT_EQ(std::count_if(passed.begin(), passed.end(), worked), 1);
}

}  // namespace
}  // namespace glimra
