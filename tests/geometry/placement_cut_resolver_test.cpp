/*
 * Builds stickers and placements, resolves them into cuts, and then looks in the store under the
 * same keys to see what the resolver left there. Most tests go through the one store shared by the
 * whole process, so entries outlive a test; fresh random ids on layers and placements keep the
 * tests apart. The store holds finished cuts with their tab per placement, and also layer outlines
 * and peel tabs that placements of one size share. To tell a lookup from a fresh computation,
 * several tests overwrite a stored value with a marked one and see which comes back. The tests of
 * the budget and of eviction order use stores of their own.
 */
#include "geometry/placement_cut_resolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <utility>

#include "geometry/resolved_cuts_cache_store.h"
#include "support/geometry_test_support.h"

namespace glimra {
namespace {

namespace resolver = PlacementCutResolver;

// The random id is part of the layer's signature, so two layers built alike still have different
// keys. A test that needs equal keys has to copy a layer or sticker instead of building it again.
StickerCutLayer layer(std::string name, CutPath path, bool perfCut, double marginMM = 0) {
  StickerCutLayer l;
  l.id = Uuid::random();
  l.name = std::move(name);
  l.path = std::move(path);
  l.perfCut = perfCut;
  l.cutMarginMM = marginMM;
  return l;
}

// Paths are in the unit box of the sticker: inset(0.2) runs from 0.2 to 0.8, which is 24 mm on a
// 40 mm side, and inset(0) is the whole box.
CutPath inset(double by) {
  return testing::polygonPath({{by, by}, {1 - by, by}, {1 - by, 1 - by}, {by, 1 - by}});
}

// 40 x 40 mm, with a peel tab unless told otherwise.
Placement placementOf(const Sticker& sticker, bool withTab = true) {
  Placement p;
  p.id = Uuid::random();
  p.stickerID = sticker.id;
  p.position = {200, 300};
  // Sizes are in points, 96 to the inch: 40 mm is about 151.18 points. The way back through
  // sizeMM() may not give exactly 40, so tests that compare outlines exactly take their size from
  // the placement.
  p.size = {40 * 96 / 25.4, 40 * 96 / 25.4};
  if (withTab) p.peelTab = PeelTab{};
  return p;
}

// Kiss-cut artwork outline inside a perforated outer outline, with a second kiss layer.
Sticker layeredSticker() {
  Sticker s;
  s.id = Uuid::random();
  // Tests rely on this order. Without a tab the cuts have the same indices as the layers; with
  // one, the chord comes in after "Outer" and "Hole" moves from index 2 to 3.
  s.cutLayers = {layer("Art", inset(0.2), false), layer("Outer", CutPath::unitRectangle(), true),
                 layer("Hole", inset(0.4), false)};
  return s;
}

TEST(PlacementCutResolver, TabReplacesTheTabLayerInPlaceAndIsStoredWithTheCuts) {
  const Sticker sticker = layeredSticker();
  const Placement placement = placementOf(sticker);
  const auto cuts = resolver::resolvedCuts(placement, sticker);

  const Size sizeMM = placement.sizeMM();
  // The cuts are compared exactly, so 6 and 0 have to yield the same geometry as the default
  // PeelTab that placementOf gives the placement.
  const auto tab = PeelTab::resolve(CutPath::unitRectangle(), sizeMM, 6, 0);
  ASSERT_TRUE(tab);
  // The tab's perforated path takes the place and the id of the outer layer. The chord follows it
  // directly as a kiss cut and has no layer id, since no layer of the sticker stands behind it.
  const std::vector<ResolvedPlacementCut> expected{
      {false, inset(0.2), sticker.cutLayers[0].id, "Art"},
      {true, tab->perfPath, sticker.cutLayers[1].id, "Outer"},
      {false, tab->kissChord, std::nullopt, "Peel Tab Chord"},
      {false, inset(0.4), sticker.cutLayers[2].id, "Hole"}};
  EXPECT_EQ(cuts, expected);

  // The key is worked out from the effective layers, as a lookup needs it, after resolvedCuts has
  // already filled the entry.
  const auto key = resolver::cacheKey(placement, sticker, resolver::effectiveCutLayers(sticker));
  const auto entry = ResolvedCutsCacheStore::shared().entry(key);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->tabGeometry, tab);
  EXPECT_EQ(resolver::resolvedPeelTab(placement, sticker), tab);
}

// Each case changes only the path of "Hole" and keeps ids, names and margins, so a different key
// can come from the path alone.
TEST(PlacementCutResolver, EveryNumberOfAPathKeysItsEntry) {
  const Sticker sticker = layeredSticker();
  const Placement placement = placementOf(sticker);
  const auto keyOf = [&placement](const Sticker& s) {
    return resolver::cacheKey(placement, s, resolver::effectiveCutLayers(s));
  };
  // Works on a copy, which keeps the layer ids; the original stays as the reference for every
  // case.
  const auto changed = [&sticker](auto change) {
    Sticker copy = sticker;
    change(copy.cutLayers[2].path.subpaths[0]);
    return copy;
  };
  const struct {
    const char* name;
    Sticker sticker;
  } cases[] = {
      {"one coordinate by its last bit",
       changed([](Subpath& s) { s.nodes[1].point.y = std::nextafter(s.nodes[1].point.y, 1.0); })},
      {"x and y of a point swapped",
       changed([](Subpath& s) { std::swap(s.nodes[1].point.x, s.nodes[1].point.y); })},
      {"a handle added where the point is",
       changed([](Subpath& s) { s.nodes[2].outHandle = s.nodes[2].point; })},
      {"the same handle coming in instead",
       changed([](Subpath& s) { s.nodes[2].inHandle = s.nodes[2].point; })},
      {"opened", changed([](Subpath& s) { s.isClosed = false; })},
      {"a node removed", changed([](Subpath& s) { s.nodes.pop_back(); })},
  };
  // Fills the entry of the unchanged sticker first; the lookup with the equal path below has to
  // find this one.
  resolver::resolvedCuts(placement, sticker);
  ResolvedCutsCacheStore& store = ResolvedCutsCacheStore::shared();
  Sticker equal = sticker;
  equal.cutLayers[2].path = inset(0.4);
  EXPECT_EQ(keyOf(equal), keyOf(sticker)) << "an equal path built anew shares the entry";
  EXPECT_TRUE(store.entry(keyOf(equal)));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(keyOf(c.sticker), keyOf(sticker));
    // This has to come before the changed sticker is resolved, because resolving stores an entry
    // under the very key that is expected to be absent.
    EXPECT_FALSE(store.entry(keyOf(c.sticker)));
    const auto cuts = resolver::resolvedCuts(placement, c.sticker);
    // Three layers and the tab's chord. The assertion also guards the access to index 3, where
    // "Hole" lies behind the chord.
    ASSERT_EQ(cuts.size(), 4u);
    EXPECT_EQ(cuts[3].path, c.sticker.cutLayers[2].resolvedPath(placement.sizeMM()));
  }
}

// Where no tab fits, the sticker is still cut: the result is its three layers with the outer
// outline unchanged, not an empty list or an error.
TEST(PlacementCutResolver, NoTabWhereItCannotGo) {
  Sticker sticker = layeredSticker();
  Sticker twoOutlines = sticker;
  // Adds a small square from 0.45 to 0.55 to the outer layer, so that the only perforated layer no
  // longer has a single outline to put a tab on.
  twoOutlines.cutLayers[1].path.subpaths.push_back(inset(0.45).subpaths[0]);
  Placement tiny = placementOf(sticker);
  // 3.7 points are 3.7 * 25.4 / 96 = 0.979 mm.
  tiny.size = {3.7, 40};  // just under 1 mm wide
  Placement preferKiss = placementOf(sticker);
  preferKiss.peelTabLayerID = sticker.cutLayers[0].id;
  Placement disabled = placementOf(sticker);
  disabled.peelTab->enabled = false;
  const Placement plain = placementOf(sticker);

  const struct {
    const char* name;
    const Sticker& sticker;
    const Placement& placement;
  } cases[] = {{"1 mm or narrower", sticker, tiny},
               {"preferred layer is a kiss cut", sticker, preferKiss},
               {"only perforation layer has two outlines", twoOutlines, plain},
               {"tab switched off", sticker, disabled}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(resolver::resolvedPeelTab(c.placement, c.sticker));
    const auto cuts = resolver::resolvedCuts(c.placement, c.sticker);
    // Three cuts mean that no chord was put in, so index 1 is still the outer layer itself.
    ASSERT_EQ(cuts.size(), 3u);
    EXPECT_EQ(cuts[1].name, "Outer");
    EXPECT_EQ(cuts[1].path, c.sticker.cutLayers[1].resolvedPath(c.placement.sizeMM()));
  }
}

TEST(PlacementCutResolver, TabLayerChoice) {
  const Size size{40, 40};
  // The kiss layer has the largest box of all, 40 mm, and yet is never chosen, since a tab needs a
  // perforated layer. "A" and "B" both measure 32 mm and "Small" 16 mm.
  std::vector<StickerCutLayer> layers{layer("Kiss", CutPath::unitRectangle(), false),
                                      layer("A", inset(0.1), true), layer("B", inset(0.1), true),
                                      layer("Small", inset(0.3), true)};
  // Equal boxes: the first wins; a margin that grows a later layer makes it the largest.
  EXPECT_EQ(resolver::peelTabLayerID(layers, std::nullopt, size), layers[1].id);
  // Ten millimetres on each side take "Small" from 16 to 36 mm, past the 32 mm of "A" and "B". The
  // choice therefore has to measure the grown outline, not the stored path.
  layers[3].cutMarginMM = 10;
  EXPECT_EQ(resolver::peelTabLayerID(layers, std::nullopt, size), layers[3].id);
  // A preferred layer is taken when it qualifies, and nothing else when it does not.
  EXPECT_EQ(resolver::peelTabLayerID(layers, layers[2].id, size), layers[2].id);
  EXPECT_FALSE(resolver::peelTabLayerID(layers, layers[0].id, size));
  // An id that belongs to no layer gives no tab either; it does not fall back to the largest
  // perforated layer.
  EXPECT_FALSE(resolver::peelTabLayerID(layers, Uuid::random(), size));
  EXPECT_FALSE(resolver::peelTabLayerID({layers[0]}, std::nullopt, size));
}

TEST(PlacementCutResolver, HiddenLayersGiveNoCutsAndThatIsStored) {
  Sticker sticker = layeredSticker();
  for (StickerCutLayer& l : sticker.cutLayers) l.visible = false;
  const Placement placement = placementOf(sticker);
  EXPECT_TRUE(resolver::resolvedCuts(placement, sticker).empty());
  const auto entry = ResolvedCutsCacheStore::shared().entry(
      resolver::cacheKey(placement, sticker, resolver::effectiveCutLayers(sticker)));
  ASSERT_TRUE(entry);
  // An entry can exist without cuts, when only its tab was asked for. An empty list here says that
  // the cuts were computed and there are none, so the next call need not compute them again.
  ASSERT_TRUE(entry->cuts);
  EXPECT_TRUE(entry->cuts->empty());
}

TEST(PlacementCutResolver, MergedOutlineIsTheLayersPathAndAVanishingMarginKeepsTheRounding) {
  Sticker sticker;
  sticker.id = Uuid::random();
  // The merged outline is 0.8 * 40 = 32 mm wide, so moving it 30 mm inwards from each side leaves
  // nothing. The resolver is then expected to drop the margin but still round the corners by 3 mm.
  StickerCutLayer merged = layer("Merged", CutPath::unitRectangle(), false, -30);
  merged.mergeSingleOutline = true;
  merged.mergedOutlinePath = inset(0.1);
  merged.cornerRadiusMM = 3;
  sticker.cutLayers = {merged};
  const Placement placement = placementOf(sticker, false);

  const auto layers = resolver::effectiveCutLayers(sticker);
  ASSERT_EQ(layers.size(), 1u);
  // The effective layer already carries the merged outline as its path, so the steps after it need
  // not know about merging.
  EXPECT_EQ(layers[0].path, inset(0.1));
  const auto cuts = resolver::resolvedCuts(placement, sticker);
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_EQ(cuts[0].path, inset(0.1).roundingCorners(3, placement.sizeMM()));
}

TEST(PlacementCutResolver, KeyOfAPlacementWithoutTab) {
  const Sticker sticker = layeredSticker();
  Placement placement = placementOf(sticker, false);
  const auto layers = resolver::effectiveCutLayers(sticker);
  auto key = resolver::cacheKey(placement, sticker, layers);
  EXPECT_EQ(key.placementID, placement.id.text());
  // With no tab the key holds the fixed word "raw" in place of a layer id, and zeros for the tab's
  // measures, so that leftover tab values cannot split equal placements.
  EXPECT_EQ(key.outermostPerfID, "raw");
  EXPECT_FALSE(key.tabEnabled);
  EXPECT_EQ(key.tabRadiusMM, 0);
  EXPECT_EQ(key.tabLateralOffsetMM, 0);
  EXPECT_EQ(key.singleOutlineSignature, key.resolvedLayerSignature);
  // The layer signatures are joined in layer order with semicolons, so reordering layers changes
  // the key as well.
  EXPECT_EQ(key.resolvedLayerSignature, resolver::layerSignature(layers[0]) + ";" +
                                            resolver::layerSignature(layers[1]) + ";" +
                                            resolver::layerSignature(layers[2]));

  // Moving or turning keeps the key; resizing does not.
  placement.position = {10, 10};
  placement.rotation = 1;
  EXPECT_EQ(resolver::cacheKey(placement, sticker, layers), key);
  // One point, about 0.26 mm, is enough for a new key: margins and radii are in millimetres, so
  // the outline within the unit box depends on the size.
  placement.size.width += 1;
  EXPECT_NE(resolver::cacheKey(placement, sticker, layers), key);
}

TEST(PlacementCutResolver, SignatureFollowsEveryShapingChange) {
  // A margin of 1.0001 prints as 1.000, which leaves room below for a change that the signature
  // does not show.
  StickerCutLayer base = layer("Cut 1", testing::circlePath(), true, 1.0001);
  base.kind = StickerCutLayer::Kind::imageTrace;
  const std::string signature = resolver::layerSignature(base);
  // A position of 0 from rfind with start 0 means that the signature begins with this text. What
  // follows it describes the paths and is left to the edits below.
  EXPECT_EQ(
      signature.rfind(base.id.text() + "|Cut 1|visible=true|perf=true|margin=1.000|radius=0.000|"
                                       "kind=imageTrace|single=false|",
                      0),
      0u);

  const auto changed = [&](auto edit) {
    StickerCutLayer l = base;
    edit(l);
    return resolver::layerSignature(l) != signature;
  };
  // 1.0004 still prints as 1.000, while 1.002 further down does not. Margins are keyed to three
  // decimals, but path coordinates exactly: there even 1e-12 counts.
  EXPECT_FALSE(changed([](StickerCutLayer& l) { l.cutMarginMM = 1.0004; }));
  EXPECT_FALSE(changed([](StickerCutLayer& l) { l.appliesCutMargin = true; }));
  EXPECT_TRUE(changed([](StickerCutLayer& l) { l.cutMarginMM = 1.002; }));
  EXPECT_TRUE(changed([](StickerCutLayer& l) { l.cornerRadiusMM = 0.5; }));
  EXPECT_TRUE(changed([](StickerCutLayer& l) { l.path.subpaths[0].nodes[2].point.x += 1e-12; }));
  EXPECT_TRUE(changed([](StickerCutLayer& l) { l.path.subpaths[0].nodes[1].inHandle.reset(); }));
  EXPECT_TRUE(changed([](StickerCutLayer& l) { l.path.subpaths[0].isClosed = false; }));
  // A merged outline counts even while mergeSingleOutline is off, and an empty one differs from
  // none.
  EXPECT_TRUE(changed([](StickerCutLayer& l) { l.mergedOutlinePath = CutPath{}; }));
  EXPECT_TRUE(changed([](StickerCutLayer& l) { l.mergeSingleOutline = true; }));
}

TEST(PlacementCutResolver, AnswersFromTheStoreForAnUnchangedKey) {
  Sticker sticker = layeredSticker();
  sticker.cutLayers[0].cutMarginMM = 1.0001;
  Placement placement = placementOf(sticker);
  const auto first = resolver::resolvedCuts(placement, sticker);
  // Taken after the first resolution, so that the count already includes this placement's entry.
  const std::size_t entries = ResolvedCutsCacheStore::shared().entryCount();

  // A margin that prints alike and a moved, turned placement get the stored cuts, although
  // computing afresh would give a (slightly) different outline.
  sticker.cutLayers[0].cutMarginMM = 1.0004;
  placement.position = {0, 0};
  placement.rotation = 2;
  const auto second = resolver::resolvedCuts(placement, sticker);
  EXPECT_EQ(second, first);
  // Shows that the equality above means something: computing with the margin of 1.0004 gives
  // another outline, so the second answer can only have come from the store.
  EXPECT_NE(second[0].path, sticker.cutLayers[0].resolvedPath(placement.sizeMM()));
  EXPECT_EQ(ResolvedCutsCacheStore::shared().entryCount(), entries);
}

TEST(PlacementCutResolver, TabAloneLeavesTheCutsToBeComputed) {
  const Sticker sticker = layeredSticker();
  const Placement placement = placementOf(sticker);
  const auto key = resolver::cacheKey(placement, sticker, resolver::effectiveCutLayers(sticker));
  ResolvedCutsCacheStore& store = ResolvedCutsCacheStore::shared();

  // Asking for the tab first makes an entry that holds the tab and no cuts. A reader of the store
  // must therefore check the cuts of an entry it finds, not just that there is one.
  const auto tab = resolver::resolvedPeelTab(placement, sticker);
  ASSERT_TRUE(tab);
  ASSERT_TRUE(store.entry(key));
  EXPECT_FALSE(store.entry(key)->cuts);
  EXPECT_EQ(store.entry(key)->tabGeometry, tab);

  // Completes the entry under the same key: the cuts are added and the tab stays.
  const auto cuts = resolver::resolvedCuts(placement, sticker);
  ASSERT_EQ(cuts.size(), 4u);
  EXPECT_EQ(store.entry(key)->cuts, cuts);
  EXPECT_EQ(store.entry(key)->tabGeometry, tab);
}

TEST(PlacementCutResolver, TheStoreHoldsAWholeLargeSheet) {
  // 120 placements of a traced sticker: every repaint asks for all of them again, so all
  // must stay for a repaint of an unchanged sheet to compute nothing.
  Sticker sticker;
  sticker.id = Uuid::random();
  sticker.cutLayers = {testing::cutLayer(
      CutPath{{Subpath::fromPoints(testing::circlePoints({0.5, 0.5}, 0.45, 600), true)}}, true)};
  std::vector<Placement> sheet;
  // Each placement gets its own id and so its own entry, though all of them share one outline of
  // 600 points.
  for (int i = 0; i < 120; ++i) sheet.push_back(placementOf(sticker));
  for (const Placement& placement : sheet) resolver::resolvedCuts(placement, sticker);

  ResolvedCutsCacheStore& store = ResolvedCutsCacheStore::shared();
  // Looks only once the whole sheet is resolved, when the earliest entries would already have gone
  // if the budget were too small.
  for (const Placement& placement : sheet) {
    EXPECT_TRUE(
        store.entry(resolver::cacheKey(placement, sticker, resolver::effectiveCutLayers(sticker))));
  }
  EXPECT_LE(store.footprint(), ResolvedCutsCacheStore::kDefaultBudgetBytes);
}

TEST(PlacementCutResolver, PastItsBudgetTheStoreDropsTheLeastRecentlyUsed) {
  const Sticker sticker = layeredSticker();
  const auto keyOf = [&](const Placement& placement) {
    return resolver::cacheKey(placement, sticker, resolver::effectiveCutLayers(sticker));
  };
  // Entries are resolved through the shared store and then put by hand into a local one, whose
  // budget the test controls. They carry no tab, and they are alike but for ids of equal length,
  // so one footprint stands for each of them.
  const auto entryOf = [&](const Placement& placement) {
    return CachedResolvedCuts{keyOf(placement), resolver::resolvedCuts(placement, sticker),
                              std::nullopt};
  };
  std::vector<Placement> placements;
  for (int i = 0; i < 40; ++i) placements.push_back(placementOf(sticker));
  const std::size_t entryBytes = entryOf(placements[0]).footprint();

  // Room for 30 entries: up to that many, nothing leaves.
  ResolvedCutsCacheStore store(30 * entryBytes + entryBytes / 2);
  for (int i = 0; i < 30; ++i) store.store(entryOf(placements[i]));
  EXPECT_EQ(store.entryCount(), 30u);

  // Asking for the oldest counts as a use: the second oldest leaves first.
  EXPECT_TRUE(store.cuts(keyOf(placements[0])));
  store.store(entryOf(placements[30]));
  EXPECT_EQ(store.entryCount(), 30u);
  EXPECT_TRUE(store.entry(keyOf(placements[0])));
  EXPECT_FALSE(store.entry(keyOf(placements[1])));
  EXPECT_TRUE(store.entry(keyOf(placements[30])));

  // However small the budget, the last 24 stay.
  ResolvedCutsCacheStore tiny(1);
  for (int i = 0; i < 40; ++i) tiny.store(entryOf(placements[i]));
  EXPECT_EQ(tiny.entryCount(), ResolvedCutsCacheStore::kEntriesKept);
  EXPECT_TRUE(tiny.entry(keyOf(placements[39])));
  // Of 40 entries, numbers 16 to 39 are the last 24, so number 15 is the newest that has to be
  // gone.
  EXPECT_FALSE(tiny.entry(keyOf(placements[15])));
}

// What a view draws of a layer is what the placements cut: the effective outline rounded and
// grown, looked up where the placements' resolution stored it.
TEST(PlacementCutResolver, LayerOutlineIsTheOutlineThePlacementsShare) {
  Sticker sticker = layeredSticker();
  sticker.cutLayers[0].cutMarginMM = 1;
  sticker.cutLayers[0].cornerRadiusMM = 2;
  sticker.cutLayers[2].mergeSingleOutline = true;
  sticker.cutLayers[2].mergedOutlinePath = inset(0.35);
  const Placement placement = placementOf(sticker, false);
  const Size size = placement.sizeMM();
  // Without a tab the cuts line up with the layers, so cuts[i] below belongs to cutLayers[i].
  // Resolving also leaves the outlines in the store.
  const auto cuts = resolver::resolvedCuts(placement, sticker);
  ASSERT_EQ(cuts.size(), 3u);
  for (const std::size_t i : {0u, 2u}) {
    const auto outline = resolver::layerOutline(sticker.cutLayers[i], size);
    EXPECT_EQ(*outline, cuts[i].path) << i;
    EXPECT_EQ(*outline, sticker.cutLayers[i].resolvedPath(size)) << i;
  }

  const CutPath marked = inset(0.3);
  // Overwrites the stored outline with one that the layer could not give. Getting it back proves
  // that layerOutline looks it up.
  ResolvedCutsCacheStore::shared().storeLayerOutline(
      resolver::layerOutlineKey(sticker.cutLayers[0], size), marked);
  EXPECT_EQ(*resolver::layerOutline(sticker.cutLayers[0], size), marked);
}

// The boxes a drag and the inspector measure are those of the shared outlines: once the
// placement's cuts are resolved, they are lookups, so moving a placement grows no cut.
TEST(PlacementCutResolver, BoxesAreThoseOfTheSharedOutlines) {
  Sticker sticker;
  sticker.id = Uuid::random();
  sticker.cutLayers = {layer("Art", inset(0.3), false, 1)};
  sticker.cutLayers[0].mergeSingleOutline = true;
  sticker.cutLayers[0].mergedOutlinePath = inset(0);
  const Size sizeMM{10, 10};
  const Size size{100, 100};
  // A failed ASSERT leaves only this lambda, so a missing box is reported without being read and
  // the test goes on.
  const auto near = [](const std::optional<Rect>& box, const Rect& expected) {
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->x, expected.x, 1e-9);
    EXPECT_NEAR(box->y, expected.y, 1e-9);
    EXPECT_NEAR(box->width, expected.width, 1e-9);
    EXPECT_NEAR(box->height, expected.height, 1e-9);
  };

  // At 10 mm the merged outline grows by 1 mm: 0.1 of the box on every side.
  near(resolver::layerOutlineBounds(sticker, sizeMM, size), {-60, -60, 120, 120});
  near(resolver::layerOutlineNodeBounds(sticker, sizeMM), {-0.1, -0.1, 1.2, 1.2});
  // Without a size the stored path is measured, without margin or merged outline.
  near(resolver::layerOutlineNodeBounds(sticker, {0, 0}), {0.3, 0.3, 0.4, 0.4});

  const CutPath marked = inset(0.45);
  // The key comes from the effective layer, whose path is the merged outline; the sticker's own
  // layer still holds inset(0.3) and would give another key. The marked box from 0.45 to 0.55 then
  // becomes -5 and 10 at a size of 100.
  ResolvedCutsCacheStore::shared().storeLayerOutline(
      resolver::layerOutlineKey(resolver::effectiveCutLayers(sticker)[0], sizeMM), marked);
  near(resolver::layerOutlineBounds(sticker, sizeMM, size), {-5, -5, 10, 10});
  near(resolver::layerOutlineNodeBounds(sticker, sizeMM), {0.45, 0.45, 0.1, 0.1});

  // A handle outside every anchor widens the box; a lone node has none, nor has a sticker
  // without visible layers.
  sticker.cutLayers[0].mergeSingleOutline = false;
  sticker.cutLayers[0].path.subpaths[0].nodes[0].outHandle = Point{0.1, -0.5};
  EXPECT_EQ(resolver::layerOutlineNodeBounds(sticker, {0, 0})->y, -0.5);
  sticker.cutLayers[0].path = CutPath{{Subpath::fromPoints({{0.5, 0.5}}, true)}};
  EXPECT_FALSE(resolver::layerOutlineNodeBounds(sticker, {0, 0}));
  EXPECT_FALSE(resolver::layerOutlineBounds(sticker, sizeMM, size));
  sticker.cutLayers[0].path = inset(0.3);
  sticker.cutLayers[0].visible = false;
  EXPECT_FALSE(resolver::layerOutlineNodeBounds(sticker, sizeMM));
  EXPECT_FALSE(resolver::layerOutlineBounds(sticker, sizeMM, size));
}

TEST(PlacementCutResolver, PlacementsOfOneSizeShareOutlinesAndTabs) {
  const Sticker sticker = layeredSticker();
  const Placement first = placementOf(sticker);
  resolver::resolvedCuts(first, sticker);

  // Marked stand-ins for what the first placement left in the store: whoever gets them took
  // them from there instead of computing. The art layer's outline, and the outer layer's tab.
  const Size size = first.sizeMM();
  const CutPath markedOutline = inset(0.3);
  ResolvedPeelTab markedTab;
  markedTab.perfPath = inset(0.05);
  markedTab.kissChord = CutPath{{Subpath::fromPoints({{0.1, 0.05}, {0.3, 0.05}}, false)}};
  ResolvedCutsCacheStore& store = ResolvedCutsCacheStore::shared();
  // Both are overwritten after the first placement was resolved; done earlier, its resolution
  // would have picked up the marks itself.
  store.storeLayerOutline(resolver::layerOutlineKey(sticker.cutLayers[0], size), markedOutline);
  store.storePeelTab(resolver::peelTabKey(sticker.cutLayers[1], size, *first.peelTab), {markedTab});

  Placement larger = placementOf(sticker);
  larger.size.width += 10;
  Placement otherTab = placementOf(sticker);
  otherTab.peelTab->radiusMM = 8;
  Sticker movedNode = sticker;
  movedNode.cutLayers[0].path.subpaths[0].nodes[0].point.x += 0.01;
  Sticker tinyMargin = sticker;  // prints as 0.000 mm, yet is offset
  // The layer signature prints this margin as 0.000, the same as none. The outline's key has to
  // tell them apart all the same, or this layer would get the outline without a margin.
  tinyMargin.cutLayers[0].cutMarginMM = 0.0001;
  // Every placement here has a new id, so no finished entry can answer for it; what it shares
  // comes from the outline and tab records. The tab follows the outer layer, the size and the
  // tab's own measures, so changing the art layer leaves it shared.
  const struct {
    const char* name;
    const Sticker& sticker;
    Placement placement;
    bool sharesOutline;
    bool sharesTab;
  } cases[] = {{"same size", sticker, placementOf(sticker), true, true},
               {"other size", sticker, larger, false, false},
               {"other tab size", sticker, otherTab, true, false},
               {"art layer changed", movedNode, placementOf(movedNode), false, true},
               {"art margin changed", tinyMargin, placementOf(tinyMargin), false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The tab alone first, then the cuts, which find the tab in the placement's entry.
    const auto tab = resolver::resolvedPeelTab(c.placement, c.sticker);
    const auto cuts = resolver::resolvedCuts(c.placement, c.sticker);
    ASSERT_EQ(cuts.size(), 4u);
    ASSERT_TRUE(tab);
    // Compares two truth values, so a case that wrongly shares fails just like one that wrongly
    // computes.
    EXPECT_EQ(cuts[0].path == markedOutline, c.sharesOutline);
    if (!c.sharesOutline) {
      EXPECT_EQ(cuts[0].path, c.sticker.cutLayers[0].resolvedPath(c.placement.sizeMM()));
    }
    EXPECT_EQ(*tab == markedTab, c.sharesTab);
    EXPECT_EQ(cuts[1].path, tab->perfPath);
    EXPECT_EQ(cuts[2].path, tab->kissChord);
  }
}

TEST(PlacementCutResolver, SharedGeometryLeavesByRecencyAndNeverCrowdsOutASheet) {
  const Sticker sticker = layeredSticker();
  const auto entryOf = [&](const Placement& placement) {
    return CachedResolvedCuts{
        resolver::cacheKey(placement, sticker, resolver::effectiveCutLayers(sticker)),
        resolver::resolvedCuts(placement, sticker), std::nullopt};
  };
  std::vector<Placement> placements;
  for (int i = 0; i < 32; ++i) placements.push_back(placementOf(sticker));
  const std::size_t entryBytes = entryOf(placements[0]).footprint();
  const auto outlineKey = resolver::layerOutlineKey(sticker.cutLayers[0], {40, 40});
  const CutPath outline = testing::tracedPath(40);
  // A store holding nothing but the outline: its footprint is what the outline costs, bookkeeping
  // included.
  ResolvedCutsCacheStore measure;
  measure.storeLayerOutline(outlineKey, outline);
  const std::size_t outlineBytes = measure.footprint();

  // Room for the outline and 30 entries. A use keeps the outline: the oldest entry goes.
  ResolvedCutsCacheStore store(outlineBytes + 30 * entryBytes + entryBytes / 2);
  // Stored first, the outline is the oldest record once 30 entries have followed. Only the lookups
  // after the loop make it more recent than entry 0, which then goes in its place.
  store.storeLayerOutline(outlineKey, outline);
  for (int i = 0; i < 30; ++i) store.store(entryOf(placements[i]));
  ASSERT_TRUE(store.layerOutline(outlineKey));
  EXPECT_EQ(*store.layerOutline(outlineKey), outline);
  store.store(entryOf(placements[30]));
  EXPECT_TRUE(store.layerOutline(outlineKey));
  EXPECT_FALSE(store.entry(entryOf(placements[0]).key));
  EXPECT_EQ(store.entryCount(), 30u);
  EXPECT_LE(store.footprint(), outlineBytes + 30 * entryBytes + entryBytes / 2);

  // However small the budget, shared geometry never pushes out the last 24 entries.
  ResolvedCutsCacheStore tiny(1);
  for (int i = 0; i < 30; ++i) tiny.store(entryOf(placements[i]));
  // The 24 kept entries alone exceed a budget of one byte, so the outline is dropped at once and
  // no entry makes way for it.
  tiny.storeLayerOutline(outlineKey, outline);
  EXPECT_FALSE(tiny.layerOutline(outlineKey));
  EXPECT_EQ(tiny.entryCount(), ResolvedCutsCacheStore::kEntriesKept);
}

TEST(PlacementCutResolver, ThreadsShareTheStore) {
  const Sticker sticker = layeredSticker();
  const Placement shared = placementOf(sticker);
  // Resolved for another placement, so the entry of `shared` is still missing when the threads
  // start and they may compute it at the same time.
  const auto expected = resolver::resolvedCuts(placementOf(sticker), sticker);
  std::vector<std::thread> threads;
  // Each thread writes only its own element, and the vector keeps its size, so counting needs no
  // lock.
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    // `t` is captured by value because the loop goes on changing it; the other locals are captured
    // by reference and stay alive until the joins.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 30; ++i) {
        // Every third round asks for the common placement, the others for a new one, so lookups of
        // one entry mix with 80 insertions across the four threads.
        const Placement placement = i % 3 == 0 ? shared : placementOf(sticker);
        if (resolver::resolvedCuts(placement, sticker).size() != expected.size()) ++mismatches[t];
      }
    });
  }
  // The counts may be read only after the joins, when no thread writes to them any more.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace glimra
