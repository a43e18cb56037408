/*
 * Checks what happens between the start of an outline trace and its result, when the layer, the
 * document or the state itself may have changed. Refresh stores a merged outline beside the path,
 * while bake replaces the path with the final cut and registers an undo step. Most tests start one
 * or both, change something while the tracer waits, then complete the calls in a chosen order and
 * look at what was stored. The last two use real tracing, once run in place and once on the shared
 * worker.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "geometry/outline_union.h"
#include "state/cut_layer_fixture.h"
#include "support/event_wait.h"

namespace glimra::testing {
namespace {

struct TracingFixture : CutLayerFixture {
  // The merge is switched on in SetUp but no outline is stored, so an outline that appears later
  // must come from a completed trace. Setting the sticker up starts no trace of its own.
  StickerCutLayer merged = makeLayer("Cut 1", twoSquares());

  void SetUp() override {
    merged.mergeSingleOutline = true;
    setUpSticker({merged});
  }

  std::optional<CutPath> outline() const { return layer(0).mergedOutlinePath; }
};

TEST_F(TracingFixture, RefreshKeepsOnlyOutlinesOfTheCurrentPathInCompletionOrder) {
  // The path changes before the first trace ends: its outline is stale and dropped.
  state->toggleNodeSmooth(stickerID, {0, 0}, &undo);
  // Each toggle changes the path and starts its own trace, so call 0 belongs to a path that is
  // already replaced.
  state->toggleNodeSmooth(stickerID, {0, 1}, &undo);
  ASSERT_EQ(tracer.calls.size(), 2u);
  EXPECT_EQ(tracer.calls[0]->factor, 0.045);
  EXPECT_EQ(tracer.calls[0]->size, (Size{96, 96}));
  tracer.complete(1, squareAt(0, 0, 0.5));
  // The older call ends last. It must not win by that, as it was traced from a path that is no
  // longer the layer's.
  tracer.complete(0, squareAt(0, 0, 0.9));
  EXPECT_EQ(outline(), squareAt(0, 0, 0.5));

  // Two refreshes of an unchanged path: both are stored, the later completion last.
  state->refreshSingleOutline(stickerID);
  state->refreshSingleOutline(stickerID);
  tracer.complete(3, squareAt(0, 0, 0.3));
  EXPECT_EQ(outline(), squareAt(0, 0, 0.3));
  tracer.complete(2, squareAt(0, 0, 0.2));
  EXPECT_EQ(outline(), squareAt(0, 0, 0.2));
}

TEST_F(TracingFixture, RefreshDropsItsResultWhenTheLayerOrTheStateIsGoneOrTheMergeIsOff) {
  state->refreshSingleOutline(stickerID);
  // The switch is changed directly in the library while the trace waits, so the result has to be
  // checked against the layer as it is then.
  state->updateLibrary(
      [](auto& library) { library[0].stickers[0].cutLayers[0].mergeSingleOutline = false; });
  tracer.complete(0, squareAt(0, 0, 0.5));
  EXPECT_FALSE(outline());

  state->updateLibrary(
      [](auto& library) { library[0].stickers[0].cutLayers[0].mergeSingleOutline = true; });
  state->refreshSingleOutline(stickerID);
  // The layer is gone when its trace ends, and the result must not bring it back.
  state->deleteCutLayer(stickerID, merged.id, nullptr);
  tracer.complete(1, squareAt(0, 0, 0.5));
  EXPECT_TRUE(theSticker().cutLayers.empty());

  state->reinsertCutLayer(stickerID, 0, merged, merged.id);
  state->refreshSingleOutline(stickerID);
  // Destroys the state with a trace still waiting. The helpers that read layers need the state and
  // cannot be used after this.
  state.reset();
  tracer.complete(2, squareAt(0, 0, 0.5));  // must not touch the destroyed state
}

TEST_F(TracingFixture, RefreshUsesTheEditedPlacementsAspectAndSkipsSingleShapes) {
  Placement wide = state->placements().front();
  wide.id = Uuid::random();
  // The first placement is 96 by 96, so a size of 200 by 50 in the call can come from this one
  // alone.
  wide.size = {200, 50};
  state->updatePlacements([&](auto& list) { list.push_back(wide); });
  state->beginPathEditing(stickerID, wide.id);
  state->refreshSingleOutline(stickerID);
  ASSERT_EQ(tracer.calls.size(), 1u);
  EXPECT_EQ(tracer.calls[0]->size, (Size{200, 50}));

  state->setCutLayerPath(stickerID, merged.id, squareAt(0, 0, 1));
  state->refreshSingleOutline(stickerID);
  EXPECT_EQ(tracer.calls.size(), 1u) << "one shape is its own outline";
}

TEST_F(TracingFixture, DeletingShapesDownToOneTakesTheOutlineInTheSameStep) {
  CutPath threeSquares = twoSquares();
  threeSquares.subpaths.push_back(squareAt(0.1, 0.6, 0.2).subpaths.front());
  // All four nodes of the second square, so that shape goes whole.
  const std::set<NodeID> secondShape{{1, 0}, {1, 1}, {1, 2}, {1, 3}};
  struct Case {
    const char* what;
    CutPath path;
    bool outlineStays;
  };
  for (const Case& c : {Case{"two shapes, one left", twoSquares(), false},
                        Case{"three shapes, two left", threeSquares, true}}) {
    SCOPED_TRACE(c.what);
    undo.removeAllActions();
    // Calls add up over the cases, so the check below counts from here.
    const std::size_t traces = tracer.calls.size();
    StickerCutLayer before = merged;
    before.path = c.path;
    // Covers 0.05 to 0.95, round all the squares of either case.
    before.mergedOutlinePath = squareAt(0.05, 0.05, 0.9);
    setUpSticker({before});
    state->setSelectedCutLayerID(before.id);

    state->deleteSelectedCutPathNodes(stickerID, secondShape, &undo);
    ASSERT_EQ(layer(0).path.subpaths.size(), c.path.subpaths.size() - 1);
    EXPECT_EQ(layer(0).mergeSingleOutline, c.outlineStays);
    // With two shapes left the old outline stands while the new trace waits; with one left it goes
    // at once, together with the merge.
    EXPECT_EQ(outline().has_value(), c.outlineStays);
    EXPECT_EQ(tracer.calls.size() - traces, c.outlineStays ? 1u : 0u)
        << "joined shapes are traced anew";
    EXPECT_TRUE(state->documentModified());
    EXPECT_EQ(undo.undoActionName(), "Delete Points");
    // The undo and redo part is for the case where deletion itself switched the merge off.
    if (c.outlineStays) continue;
    // The knife runs round the shape that is left.
    EXPECT_EQ(layer(0).effectivePath(), squareAt(0.1, 0.1, 0.3));
    const StickerCutLayer after = layer(0);

    undo.undo();
    EXPECT_EQ(layer(0), before) << "both shapes and their outline come back";
    undo.redo();
    EXPECT_EQ(layer(0), after);
  }
}

TEST_F(TracingFixture, BakeWritesTheLayerFoundByIDAfterTheTrace) {
  StickerCutLayer before = makeLayer("Before", CutPath::unitRectangle());
  // Shared between the test and the coroutine, so neither depends on the other living longer.
  auto outcome = std::make_shared<bool>(false);
  // No captures: they would live in this temporary lambda, which is gone once the coroutine first
  // suspends. Parameters are kept in the coroutine's own frame.
  [](AppState& s, Uuid id, UndoManager* u, std::shared_ptr<bool> done) -> QCoro::Task<void> {
    co_await s.bakeCutPath(id, 30, 30, u);
    *done = true;
  }(*state, stickerID, &undo, outcome);
  ASSERT_EQ(tracer.calls.size(), 1u);
  EXPECT_EQ(tracer.calls[0]->factor, 0) << "the bake keeps the shapes it shows";

  // While the trace runs a layer is put in front, so the baked one moves to index 1.
  state->updateLibrary([&](auto& library) {
    auto& layers = library[0].stickers[0].cutLayers;
    // A bake that remembered index 0 would now overwrite this layer.
    layers.insert(layers.begin(), before);
  });
  tracer.complete(0, squareAt(0.2, 0.2, 0.6));
  // Completing the call resumes the bake and then the coroutine awaiting it, so the flag is set by
  // the time complete returns.
  EXPECT_TRUE(*outcome);
  EXPECT_EQ(layer(0), before);
  EXPECT_EQ(layer(1).path, squareAt(0.2, 0.2, 0.6));
  // The stored path is the outline itself now, so there is nothing left to merge.
  EXPECT_FALSE(layer(1).mergeSingleOutline);
  EXPECT_EQ(undo.undoActionName(), "Bake Path");
}

TEST_F(TracingFixture, BakeChangesNothingWhenItsLayerWentOrChangedDuringTheTrace) {
  state->bakeCutPath(stickerID, 30, 30, &undo);
  // Changes the path under the waiting bake, whose result was traced from the old one.
  state->setCutLayerPath(stickerID, merged.id, squareAt(0, 0, 1));
  tracer.complete(0, squareAt(0.2, 0.2, 0.6));
  EXPECT_EQ(layer(0).path, squareAt(0, 0, 1)) << "the newer edit stands";
  EXPECT_TRUE(layer(0).mergeSingleOutline);

  // One shape is left, which a refresh would not trace, but the bake does. Completing index 1
  // below relies on it, since a missing call would throw.
  state->bakeCutPath(stickerID, 30, 30, &undo);
  state->deleteCutLayer(stickerID, merged.id, nullptr);
  tracer.complete(1, squareAt(0.2, 0.2, 0.6));
  EXPECT_TRUE(theSticker().cutLayers.empty());
  // The edit and the deletion were given no undo manager, so an entry here could come only from a
  // bake.
  EXPECT_FALSE(undo.canUndo());
}

// A trace started for one document lands on its own stickers only while that document is open:
// once New has replaced it, the same document shown again (its stickers under the same IDs, as
// when its file is opened again) is not the one the trace was for. A library sticker belongs to
// every document, and its trace lands whatever is open.
TEST_F(TracingFixture, TracesOfADocumentsOwnStickerLandOnlyOnThatDocument) {
  for (const bool own : {true, false}) {
    SCOPED_TRACE(own ? "the document's own sticker" : "a library sticker");
    setUpSticker({merged});
    // A copy, as the library it comes from is emptied below for the document's own sticker.
    const Sticker sticker = theSticker();
    const std::vector<Placement> placements = state->placements();
    // Called before the traces start and again after New, so the same sticker and placement IDs
    // are back when the results arrive. Finding the ID is therefore not enough to accept a result.
    const auto showTheDocument = [&] {
      if (own) state->installDocumentAssetsGroup({sticker});
      state->setPlacements(placements);
      state->setDocumentModified(false);
    };
    // The sticker must not be in the library too, or it would not count as the document's own.
    if (own) state->setLibrary({});
    showTheDocument();
    ASSERT_EQ(state->isDocumentAssetSticker(stickerID), own);
    const std::size_t first = tracer.calls.size();
    state->refreshSingleOutline(stickerID);
    state->bakeCutPath(stickerID, 30, 30, &undo);
    ASSERT_EQ(tracer.calls.size(), first + 2);

    state->resetToNewDocument(&undo);
    showTheDocument();
    // The refresh was started first, so the bake is call first + 1.
    tracer.complete(first + 1, squareAt(0.2, 0.2, 0.6));
    tracer.complete(first, squareAt(0, 0, 0.5));
    if (own) {
      EXPECT_EQ(layer(0), merged) << "neither the outline nor the bake landed";
      EXPECT_FALSE(state->documentModified());
      EXPECT_FALSE(undo.canUndo());
    } else {
      EXPECT_EQ(layer(0).path, squareAt(0.2, 0.2, 0.6)) << "the bake landed";
      EXPECT_TRUE(state->documentModified()) << "the sheet shows it";
      EXPECT_EQ(undo.undoActionName(), "Bake Path");
    }
    undo.removeAllActions();
  }
}

// Whether (x, y) lies inside the path, by the even-odd rule over its flattened outline.
bool contains(const CutPath& path, Point p) {
  // A ray from the point towards larger x flips this at each outline it crosses. For the letter U
  // below, (0.2, 0.5) meets the sides at 0.3, 0.7 and 0.9, three flips, and is inside; (0.5, 0.4)
  // meets 0.7 and 0.9 and is outside.
  bool inside = false;
  for (const auto& ring : path.flattenedSubpaths(0.001)) {
    // j trails i by one and starts at the last point, so the edge that closes the ring is tested
    // too. An empty ring runs no round.
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
      const Point a = ring[i];
      const Point b = ring[j];
      // The ends must lie on different sides of the point's height. That skips level edges, so the
      // division is not by zero, and counts a corner at exactly that height once.
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
        inside = !inside;
      }
    }
  }
  return inside;
}

TEST_F(TracingFixture, BakingASingleOutlineKeepsTheLettersBay) {
  // The real re-outlining, run at once: a U must stay a U, not become its bounding box.
  state->outlineTracer = [](std::vector<CutPath> paths, Size size,
                            double factor) -> QCoro::Task<std::optional<CutPath>> {
    co_return traceOutline(paths, size.width, size.height, factor);
  };
  // The bay lies between x 0.3 and 0.7 and is open at y 0.1; the legs join below y 0.7.
  const CutPath letterU{{Subpath::fromPoints({{0.1, 0.1},
                                              {0.3, 0.1},
                                              {0.3, 0.7},
                                              {0.7, 0.7},
                                              {0.7, 0.1},
                                              {0.9, 0.1},
                                              {0.9, 0.9},
                                              {0.1, 0.9}},
                                             true)}};
  state->setCutLayerPath(stickerID, merged.id, letterU);
  // The tracer set above does not suspend, so the bake is finished when this returns.
  state->bakeCutPath(stickerID, 40, 40, &undo);
  const CutPath baked = layer(0).path;
  // One point in the left leg, one in the base and one in the bay.
  EXPECT_TRUE(contains(baked, {0.2, 0.5}));
  EXPECT_TRUE(contains(baked, {0.5, 0.8}));
  EXPECT_FALSE(contains(baked, {0.5, 0.4})) << "the bay is cut round, not filled";
}

TEST_F(TracingFixture, WithoutAnInjectedTracerTheSharedWorkerTracesTheOutline) {
  // With no function set, the state has the outline traced on another thread.
  state->outlineTracer = nullptr;
  state->refreshSingleOutline(stickerID);
  QElapsedTimer waited;
  waited.start();
  // The result comes in through this thread's event loop, so events have to be processed while
  // waiting. The time cap turns a result that does not come into a failure instead of a hang.
  while (!outline() && waited.elapsed() < kEventWaitCapMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  // Stops the test here if the wait ran out, as the next line reads the outline without a check.
  ASSERT_TRUE(outline());
  EXPECT_EQ(outline()->subpaths.size(), 1u) << "one outline round both squares";
}

}  // namespace
}  // namespace glimra::testing
