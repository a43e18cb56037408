/*
 * Checks how the sheet is filled from the library, how existing placements are rearranged, and how
 * both behave as undo steps. `PackingFixture` gives the state no thread pool, so a command's
 * result can be read as soon as it returns. `PooledPackingFixture` gives it a pool, and there a
 * command only queues its work: tests hold the worker, act in between, release it and call
 * `landEdits` before looking at the sheet. Packing in library order also advances a cycle kept in
 * `autoPackedStickerIDs`, which several tests read or set.
 */
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "support/event_wait.h"
#include "support/held_workers.h"

namespace glimra {
namespace {

// Stickers of 110 x 150 points fill a 4 x 7 in sheet (2.5 mm margin, 2 point gap, upright
// only) three across and four down: twelve a sheet. `Pooled`: the state measures the packings'
// cuts on a pool of one thread, which a test may hold.
template <bool Pooled>
struct PackingFixtureOf : ::testing::Test {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  UndoManager undo;
  // Declared before `state`, which receives its address, so the pool outlives the state that uses
  // it.
  QThreadPool cutPool;
  AppState state{
      AppState::Services{nullptr, &defaults, &knownPrinters, nullptr, Pooled ? &cutPool : nullptr}};
  std::vector<Uuid> ids;

  // With a single thread, holding one worker stops the measuring of cuts altogether.
  PackingFixtureOf() { cutPool.setMaxThreadCount(1); }

  // Until every packing given has landed.
  void landEdits() {
    // The macro runs the event loop while it waits, so results handed back to this thread can
    // arrive; a plain sleep would block them.
    QTRY_VERIFY_WITH_TIMEOUT(!state.cutEdits().isBusy(), testing::kEventWaitCapMs);
  }

  // Fixes the settings that the twelve a sheet depend on. Zero gap and zero left margin still
  // leave the 2 point gap and 2.5 mm margin, and a zero largest size sets no limit. At 96 points
  // an inch, three across take 2 x 9.45 + 3 x 110 + 2 x 2 = 353 of 384 points, and four down take
  // 2 x 9.45 + 4 x 150 + 3 x 2 = 625 of 672; one more either way would not fit.
  void SetUp() override {
    auto settings = state.sheetSettings();
    settings.packAllowsRotation = false;
    settings.stickerGapMM = 0;
    settings.leftMarginMM = 0;
    settings.packMaxStickerSizeMM = 0;
    state.setSheetSettings(settings);
  }

  // Appends to `ids` but replaces the library, so it may be called once in a test; a second call
  // would leave `ids` naming stickers that are gone. The cut is the full unit rectangle, so a
  // sticker takes up its whole size when packed.
  void makeLibrary(int count, Size size) {
    StickerGroup group;
    group.id = Uuid::random();
    for (int i = 0; i < count; ++i) {
      Sticker sticker;
      sticker.id = Uuid::random();
      sticker.preferredPlacementSize = size;
      StickerCutLayer layer;
      layer.id = Uuid::random();
      layer.path = CutPath::unitRectangle();
      sticker.cutLayers.push_back(layer);
      ids.push_back(sticker.id);
      group.stickers.push_back(sticker);
    }
    state.setLibrary({group});
  }

  // Keeps the stacking order, so a comparison with `libraryRange` also checks the order in which
  // stickers were placed.
  std::vector<Uuid> placedStickers() const {
    std::vector<Uuid> result;
    for (const auto& p : state.placements()) result.push_back(p.stickerID);
    return result;
  }
  // Half open: `from` is included and `to` is not, so (0, 12) gives the first twelve.
  std::vector<Uuid> libraryRange(std::size_t from, std::size_t to) const {
    return {ids.begin() + static_cast<std::ptrdiff_t>(from),
            ids.begin() + static_cast<std::ptrdiff_t>(to)};
  }
};
using PackingFixture = PackingFixtureOf<false>;
using PooledPackingFixture = PackingFixtureOf<true>;

TEST_F(PackingFixture, PackSheetWalksThroughTheLibraryBatchByBatch) {
  makeLibrary(30, {110, 150});
  // A sticker too large for any empty sheet never holds the cycle open.
  Sticker huge = state.library()[0].stickers[0];
  // A new identifier makes the copy a sticker of its own. It is not added to `ids`, so no expected
  // range contains it.
  huge.id = Uuid::random();
  huge.preferredPlacementSize = Size{2000, 2000};
  state.updateLibrary([&](auto& library) { library[0].stickers.push_back(huge); });

  state.packSheet(false, &undo);
  EXPECT_EQ(placedStickers(), libraryRange(0, 12));
  EXPECT_TRUE(state.hasUnpackedStickersRemaining());
  EXPECT_EQ(undo.undoActionName(), "Pack Sheet");

  state.packSheet(false, &undo);
  EXPECT_EQ(placedStickers(), libraryRange(12, 24));
  EXPECT_TRUE(state.hasUnpackedStickersRemaining());

  // Only six stickers are left of the thirty. The pack stops there and does not fill the free room
  // from the start of the library; that waits for the next cycle.
  state.packSheet(false, &undo);
  EXPECT_EQ(placedStickers(), libraryRange(24, 30));
  EXPECT_FALSE(state.hasUnpackedStickersRemaining()) << "every sticker that fits was placed";

  state.packSheet(false, &undo);
  EXPECT_EQ(placedStickers(), libraryRange(0, 12)) << "a new cycle starts from the first";

  // Positions are centres, so half of 110 x 150 is taken off or added to reach the edges. 9.4488
  // is 2.5 mm at 96 points an inch, and 384 is the 4 inch width.
  for (const auto& placement : state.placements()) {
    EXPECT_GE(placement.position.x - 55, 9.448818897637796 - 1e-9);
    EXPECT_GE(placement.position.y - 75, 9.448818897637796 - 1e-9);
    EXPECT_LE(placement.position.x + 55, 384 - 9.448818897637796 + 1e-9);
  }
}

TEST_F(PackingFixture, OneUndoStepRestoresPlacementsSelectionCycleAndCropFlags) {
  makeLibrary(30, {110, 150});
  // With this default on, a pack also sets the crop flag on the stickers it places, so its undo
  // has to restore the library as well as the sheet.
  defaults.setBool("defaultCropRasterToCutLine", true);
  state.packSheet(false, nullptr);
  Placement kept = state.placements()[3];
  state.setPlacements({kept});
  state.setSelection({kept.id});
  // Holds the first twelve stickers, so the pack below places `ids[12]` to `ids[23]`. That is why
  // `ids[12]` is expected to be cropped and `ids[29]` is not.
  const auto cycle = state.autoPackedStickerIDs;
  state.setDocumentModified(false);

  state.packSheet(false, &undo);
  EXPECT_TRUE(state.selection().empty());
  EXPECT_TRUE(state.documentModified());
  EXPECT_TRUE(state.sticker(ids[12])->cropRasterToCutLine);
  EXPECT_FALSE(state.sticker(ids[29])->cropRasterToCutLine) << "not placed this time";

  undo.undo();
  EXPECT_EQ(undo.redoActionName(), "Pack Sheet") << "the crop flags put back name nothing";
  EXPECT_EQ(state.placements(), std::vector<Placement>{kept});
  EXPECT_EQ(state.selection(), std::set<Uuid>{kept.id});
  EXPECT_EQ(state.autoPackedStickerIDs, cycle);
  EXPECT_FALSE(state.sticker(ids[12])->cropRasterToCutLine);
  EXPECT_TRUE(state.sticker(ids[0])->cropRasterToCutLine) << "the earlier pack's flags stay";

  undo.redo();
  EXPECT_TRUE(state.selection().empty());
  EXPECT_TRUE(state.sticker(ids[12])->cropRasterToCutLine) << "the redo crops again";
  EXPECT_EQ(undo.undoActionName(), "Pack Sheet");
  // A second undo shows that the redo left a complete way back, including the cycle and the crop
  // flags.
  undo.undo();
  EXPECT_FALSE(state.sticker(ids[12])->cropRasterToCutLine);
  EXPECT_EQ(state.autoPackedStickerIDs, cycle);
  EXPECT_EQ(state.placements(), std::vector<Placement>{kept});
}

TEST_F(PackingFixture, ShuffleUsesEveryStickerAndLeavesTheCycleAlone) {
  makeLibrary(8, {60, 60});
  // Marks two stickers as already packed. A shuffle must place them all the same and must not add
  // the other six to the cycle.
  state.autoPackedStickerIDs = {ids[0], ids[1]};
  state.packSheet(true, &undo);
  EXPECT_EQ(undo.undoActionName(), "Shuffle Pack Sheet");
  const auto placed = placedStickers();
  // Compared as sets because the shuffled order is not fixed. Eight stickers of 60 x 60 fit on one
  // sheet, five to a row.
  EXPECT_EQ(std::set<Uuid>(placed.begin(), placed.end()), std::set<Uuid>(ids.begin(), ids.end()));
  EXPECT_EQ(state.autoPackedStickerIDs, (std::set<Uuid>{ids[0], ids[1]}));

  state.autoPackedStickerIDs = {Uuid::random()};
  EXPECT_FALSE(state.hasUnpackedStickersRemaining()) << "only stickers since removed";
}

TEST_F(PackingFixture, LargestSideAndLockedLayout) {
  makeLibrary(1, {200, 100});
  auto settings = state.sheetSettings();
  // 25 mm is 94.488 points. The longer side of 200 is brought down to that and the shorter follows
  // in proportion, 100 to 47.244.
  settings.packMaxStickerSizeMM = 25;
  state.setSheetSettings(settings);
  state.packSheet(false, nullptr);
  ASSERT_EQ(state.placements().size(), 1u);
  EXPECT_NEAR(state.placements()[0].size.width, 94.48818897637796, 1e-9);
  EXPECT_NEAR(state.placements()[0].size.height, 47.24409448818898, 1e-9);

  state.setLayoutLocked(true);
  // The pack above was given no undo manager, so a step found here could only come from these two
  // commands on the locked layout.
  state.packSheet(false, &undo);
  state.autoArrangeSheet(&undo);
  EXPECT_FALSE(undo.canUndo());
}

TEST_F(PackingFixture, AutoArrangeMovesWhatDoesNotFitIntoAColumnBesideTheSheet) {
  makeLibrary(14, {110, 150});
  std::vector<Placement> placements;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    Placement p;
    p.id = Uuid::random();
    p.stickerID = ids[i];
    p.position = {10.0 * static_cast<double>(i), 20};
    p.size = {110, 150};
    p.rasterScale = 1.5;
    placements.push_back(p);
  }
  Placement orphan = placements.back();
  orphan.id = Uuid::random();
  // No library sticker has this identifier, so there is no cut to pack by, and the placement is
  // expected beside the sheet even though 40 x 30 is small.
  orphan.stickerID = Uuid::random();
  orphan.size = {40, 30};
  placements.push_back(orphan);
  state.setPlacements(placements);

  state.autoArrangeSheet(&undo);
  EXPECT_EQ(undo.undoActionName(), "Auto-arrange Sheet");
  const auto& arranged = state.placements();
  ASSERT_EQ(arranged.size(), placements.size());
  std::vector<const Placement*> overflow;
  for (std::size_t i = 0; i < arranged.size(); ++i) {
    EXPECT_EQ(arranged[i].id, placements[i].id) << "stacking order stays";
    EXPECT_EQ(arranged[i].size, placements[i].size);
    EXPECT_EQ(arranged[i].rasterScale, placements[i].rasterScale);
    // A left edge at or past 384 points lies beyond the sheet, which marks the placement as
    // overflow.
    if (arranged[i].position.x - arranged[i].size.width / 2 >= 384)
      overflow.push_back(&arranged[i]);
  }
  const double margin = 9.448818897637796;
  ASSERT_EQ(overflow.size(), 3u) << "two that do not fit and the one without a sticker";
  // The column starts 32 points right of the sheet, at 416, and runs down in stacking order with a
  // 2 point gap. The tops come to 9.45, then 9.45 + 152 = 161.45, then 313.45.
  double top = margin;
  for (const Placement* p : overflow) {
    EXPECT_DOUBLE_EQ(p->position.x - p->size.width / 2, 416);
    EXPECT_DOUBLE_EQ(p->position.y - p->size.height / 2, top);
    top += p->size.height + 2;
  }

  // `arranged` refers to the state's own list, which undo changes, so the result is copied first.
  const std::vector<Placement> arrangedCopy = arranged;
  undo.undo();
  EXPECT_EQ(state.placements(), placements);
  undo.redo();
  EXPECT_EQ(state.placements(), arrangedCopy);
}

// The window's thread never resolves a packing's cuts: the command returns at once, the packing
// lands as its one step once they are measured, and one given meanwhile follows it, planned on
// what the first left.
TEST_F(PooledPackingFixture, PackingsLandInTurnOnceTheirCutsAreMeasured) {
  makeLibrary(30, {110, 150});
  // Takes the pool's only thread, so neither pack can have its cuts measured before `release`.
  testing::HeldWorkers held(cutPool);
  state.packSheet(false, &undo);
  state.packSheet(false, &undo);
  EXPECT_TRUE(state.placements().empty());
  EXPECT_TRUE(state.cutEdits().isBusy());
  EXPECT_EQ(undo.undoActionName(), "Pack Sheet") << "each stands on the stack as it waits";

  held.release();
  landEdits();
  // Had both packs been planned when they were given, both would have started from the first
  // sticker. The range 12 to 24 shows that the second was planned after the first had landed.
  EXPECT_EQ(placedStickers(), libraryRange(12, 24)) << "the second pack went on with the cycle";
  EXPECT_EQ(undo.undoActionName(), "Pack Sheet");
  undo.undo();
  EXPECT_EQ(placedStickers(), libraryRange(0, 12));
  undo.undo();
  EXPECT_TRUE(state.placements().empty());
  EXPECT_FALSE(undo.canUndo());
}

TEST_F(PooledPackingFixture, AnArrangementPacksThePlacementsAsTheyStandWhenItLands) {
  makeLibrary(3, {110, 150});
  std::vector<Placement> placements;
  for (const Uuid& stickerID : ids) {
    Placement p;
    p.id = Uuid::random();
    p.stickerID = stickerID;
    // All three start on one spot, so distinct spots at the end prove that they were really
    // arranged.
    p.position = {60, 80};
    p.size = {110, 150};
    placements.push_back(p);
  }
  state.setPlacements(placements);
  testing::HeldWorkers held(cutPool);
  state.autoArrangeSheet(&undo);
  // Meanwhile one placement goes and another sticker is placed.
  state.removePlacement(placements[0].id, nullptr);
  state.addSticker(ids[0], {300, 500}, {110, 150}, nullptr);
  // Taken after the removal and the addition, which record no undo step. The arrangement's undo
  // must return to this sheet, not to the one that stood when the command was given.
  const std::vector<Placement> before = state.placements();

  held.release();
  landEdits();
  EXPECT_EQ(undo.undoActionName(), "Auto-arrange Sheet");
  const auto& arranged = state.placements();
  ASSERT_EQ(arranged.size(), 3u);
  std::set<std::pair<double, double>> spots;
  for (std::size_t i = 0; i < arranged.size(); ++i) {
    EXPECT_EQ(arranged[i].id, before[i].id) << "the placements as they stood, in their order";
    spots.insert({arranged[i].position.x, arranged[i].position.y});
  }
  EXPECT_EQ(spots.size(), 3u) << "no two left on one spot";
  undo.undo();
  EXPECT_EQ(state.placements(), before);
}

TEST_F(PooledPackingFixture, APackingBegunForAnotherDocumentLandsNowhere) {
  makeLibrary(4, {110, 150});
  state.setDocumentModified(false);
  testing::HeldWorkers held(cutPool);
  state.packSheet(false, &undo);
  state.resetToNewDocument(&undo);
  held.release();
  // Waits for the abandoned packing to be finished with; checked earlier, an empty sheet would not
  // show that it stays empty.
  landEdits();
  EXPECT_TRUE(state.placements().empty());
  EXPECT_FALSE(undo.canUndo());
}

}  // namespace
}  // namespace glimra
