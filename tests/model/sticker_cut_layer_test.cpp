/*
 * Covers a sticker's cut layer in two halves: its JSON form, with defaults, key order and
 * refusals, and the way its stored path becomes the path that is cut. For the second half, a base
 * path is chosen, its corners are rounded, the margin is applied and a finish may follow, and the
 * tests compare each result with the same steps done by hand. A last test checks equality and
 * hashing of sticker groups.
 */
#include "model/sticker_cut_layer.h"

#include <gtest/gtest.h>

#include "model/sticker_group.h"
#include "platform/user_defaults.h"

namespace glimra {
namespace {

// The smallest text that decodes: the path is the one key a layer cannot do without, though it may
// hold no subpaths.
const char* const kPathOnly = R"({"path": {"subpaths": []}})";

class StickerCutLayerJson : public ::testing::Test {
 protected:
  // Runs even when a test's assertion has failed, so a margin stored by one test cannot change the
  // 1.5 that others expect.
  void TearDown() override { UserDefaults::standard().remove("defaultCutMarginMM"); }
};

TEST_F(StickerCutLayerJson, PathAloneTakesTheDefaults) {
  const StickerCutLayer first = StickerCutLayer::fromJson(json::parse(kPathOnly));
  EXPECT_EQ(first.name, "Cut Layer");
  EXPECT_TRUE(first.visible);
  EXPECT_FALSE(first.perfCut);
  EXPECT_EQ(first.cutMarginMM, 1.5);
  EXPECT_FALSE(first.appliesCutMargin);
  EXPECT_EQ(first.cornerRadiusMM, 0);
  EXPECT_EQ(first.kind, StickerCutLayer::Kind::rectangle);
  EXPECT_FALSE(first.mergeSingleOutline);
  EXPECT_FALSE(first.mergedOutlinePath);
  // A layer without an id gets a new one at each decode, so decoding the same text twice gives two
  // layers that differ.
  EXPECT_FALSE(first.id.isNil());
  EXPECT_NE(StickerCutLayer::fromJson(json::parse(kPathOnly)).id, first.id);
}

// A stored 12 is cut to 10, while -0.5 lies within the limits and stays. The text "2" is not
// converted to a number, so the built-in 1.5 applies.
TEST_F(StickerCutLayerJson, DefaultMarginIsReadAtDecodingAndClamped) {
  UserDefaults::standard().setNumber("defaultCutMarginMM", 12);
  EXPECT_EQ(StickerCutLayer::fromJson(json::parse(kPathOnly)).cutMarginMM, 10);
  UserDefaults::standard().setNumber("defaultCutMarginMM", -0.5);
  EXPECT_EQ(StickerCutLayer::fromJson(json::parse(kPathOnly)).cutMarginMM, -0.5);
  UserDefaults::standard().setText("defaultCutMarginMM", "2");
  EXPECT_EQ(StickerCutLayer::defaultCutMarginMM(), 1.5);
}

// The order of keys is part of what is checked, so a field added to the layer must be added to
// this list at its place. The merged outline is missing from the list because an unset one is not
// written.
TEST_F(StickerCutLayerJson, RoundTripsInDeclarationOrder) {
  StickerCutLayer layer;
  layer.id = Uuid::random();
  layer.name = "Outline";
  layer.path = CutPath::unitRectangle();
  layer.perfCut = true;
  layer.cutMarginMM = -2;
  layer.kind = StickerCutLayer::Kind::svg;
  const json::Ordered plain = layer.toJson();
  std::vector<std::string> keys;
  for (const auto& item : plain.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "path", "visible", "perfCut",
                                            "cutMarginMM", "appliesCutMargin", "cornerRadiusMM",
                                            "kind", "mergeSingleOutline"}));
  EXPECT_EQ(plain["kind"], "svg");
  layer.mergeSingleOutline = true;
  // An empty path still counts as set, so it is written as the eleventh key and must come back as
  // set too.
  layer.mergedOutlinePath = CutPath{};
  EXPECT_EQ(layer.toJson().size(), 11u);
  EXPECT_EQ(StickerCutLayer::fromJson(json::parse(json::writeCompact(layer.toJson()))), layer);
  EXPECT_EQ(StickerCutLayer::displayName(StickerCutLayer::Kind::svg), "SVG");
  EXPECT_EQ(StickerCutLayer::displayName(StickerCutLayer::Kind::imageTrace), "Img Trace");
}

// An unusable value fails the whole decode instead of falling back to a default. Kinds are matched
// by exact case, so the display name "SVG" is not accepted for "svg", and a malformed id is not
// replaced with a new one.
TEST_F(StickerCutLayerJson, BadValuesFailTheDecode) {
  const char* const bad[] = {
      R"({})",
      R"({"path": {"subpaths": []}, "kind": "SVG"})",
      R"({"path": {"subpaths": []}, "kind": "circle"})",
      R"({"path": {"subpaths": []}, "visible": "yes"})",
      R"({"path": {"subpaths": []}, "cutMarginMM": "1"})",
      R"({"path": {"subpaths": []}, "id": "not-a-uuid"})",
  };
  for (const char* text : bad) {
    EXPECT_THROW(StickerCutLayer::fromJson(json::parse(text)), json::DecodeError) << text;
  }
  // Nulls take the defaults just as missing keys do, and a path object without subpaths is
  // accepted.
  const auto nulls =
      StickerCutLayer::fromJson(json::parse(R"({"path": {}, "kind": null, "name": null})"));
  EXPECT_EQ(nulls.kind, StickerCutLayer::Kind::rectangle);
  EXPECT_EQ(nulls.name, "Cut Layer");
}

TEST(StickerCutLayer, EffectivePathAndResolution) {
  StickerCutLayer layer;
  layer.path = CutPath::unitRectangle();
  layer.mergedOutlinePath =
      CutPath{{Subpath::fromPoints({{0.1, 0.1}, {0.9, 0.1}, {0.5, 0.9}}, true)}};
  // Having a merged outline is not enough: the drawn path stays in use until the layer's switch
  // for it is turned on.
  EXPECT_EQ(layer.effectivePath(), layer.path);
  layer.mergeSingleOutline = true;
  EXPECT_EQ(layer.effectivePath(), *layer.mergedOutlinePath);

  // Lengths this small count as zero, so the base path must come back exactly equal, not merely
  // close.
  layer.cornerRadiusMM = 1e-10;
  layer.cutMarginMM = -1e-10;
  EXPECT_EQ(layer.resolvedPath({50, 50}), *layer.mergedOutlinePath);
  // A shrink the outline cannot take keeps the (rounded) outline.
  layer.mergeSingleOutline = false;
  layer.cornerRadiusMM = 1;
  // On a 10 mm square, a margin of -5 would already bring opposite sides together, so -20 leaves
  // nothing to cut.
  layer.cutMarginMM = -20;
  EXPECT_EQ(layer.resolvedPath({10, 10}), layer.path.roundingCorners(1, {10, 10}));
  layer.cutMarginMM = 1;
  // Rounding comes before the margin, and the order matters: the margin then follows the rounded
  // corners. The offset gives an optional result, and it is present here because the path grows.
  EXPECT_EQ(layer.resolvedPath({10, 10}),
            *layer.path.roundingCorners(1, {10, 10}).offset(1, {10, 10}));
  // The margin grows the 10 mm square to 12 mm; the rounding keeps its sides where they are.
  EXPECT_NEAR(layer.resolvedPath({10, 10}).bounds({10, 10}).width, 12, 1e-6);

  // Another base gets the same rounding and margin; a bake's finish smooths what the margin
  // made.
  const CutPath& merged = *layer.mergedOutlinePath;
  // The base is passed in, so the merged outline is used even though the layer's switch for it is
  // off at this point.
  EXPECT_EQ(layer.resolvedPath(merged, {10, 10}),
            *merged.roundingCorners(1, {10, 10}).offset(1, {10, 10}));
  EXPECT_EQ(layer.resolvedPath({10, 10}, StickerCutLayer::MarginFinish::smoothed),
            layer.resolvedPath({10, 10}).smoothed());
  EXPECT_TRUE(layer.roundsOrOffsets());
  layer.cornerRadiusMM = 0;
  // A margin exactly at the threshold still counts as none. With no rounding either, the path
  // comes back as drawn even when smoothing is asked for, because the finish applies only to what
  // the margin made.
  layer.cutMarginMM = CutPath::kNegligibleLength;
  EXPECT_FALSE(layer.roundsOrOffsets());
  EXPECT_EQ(layer.resolvedPath({10, 10}, StickerCutLayer::MarginFinish::smoothed), layer.path);
}

// At no margin a drawing's or a trace's needle is not cut; a shape of the user's own and a
// perforation are cut as drawn, and so is every path a growing margin goes round.
TEST(StickerCutLayer, OnlyArtworkLosesItsNeedlesAtNoMargin) {
  // A unit square with a slit cut down from its top edge. At 50 mm the slit is 0.6 × 50 = 30 mm
  // deep but only 0.00005 × 50 = 0.0025 mm wide at its mouth.
  const CutPath spurred{{Subpath::fromPoints(
      {{0, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0.5, 0.4}, {0.50005, 1}, {0, 1}}, true)}};
  StickerCutLayer layer;
  layer.path = spurred;
  layer.cutMarginMM = 0;
  for (const StickerCutLayer::Kind kind :
       {StickerCutLayer::Kind::svg, StickerCutLayer::Kind::imageTrace}) {
    layer.kind = kind;
    EXPECT_EQ(layer.resolvedPath({50, 50}), spurred.withoutNeedles());
  }
  // Without this, the checks above would also pass if removing needles did nothing.
  EXPECT_NE(spurred.withoutNeedles(), spurred);
  // The kind is still imageTrace from the loop, so it is the perforation alone that keeps the
  // needle. It is switched off again below so that the shape kinds are tested on their own.
  layer.perfCut = true;
  EXPECT_EQ(layer.resolvedPath({50, 50}), spurred);
  layer.perfCut = false;
  for (const StickerCutLayer::Kind kind :
       {StickerCutLayer::Kind::rectangle, StickerCutLayer::Kind::ellipse}) {
    layer.kind = kind;
    EXPECT_EQ(layer.resolvedPath({50, 50}), spurred);
  }
}

// The two stickers differ in their ids, so swapping them gives a group with the same members in
// another order, which must compare as different. A plain copy must be equal and hash alike.
TEST(StickerGroup, EqualityFollowsOrder) {
  Sticker a, b;
  a.id = Uuid::random();
  b.id = Uuid::random();
  const StickerGroup first{Uuid(), "Group", StickerGroup::Kind::local, {a, b}};
  StickerGroup second = first;
  EXPECT_EQ(first, second);
  EXPECT_EQ(std::hash<StickerGroup>{}(first), std::hash<StickerGroup>{}(second));
  std::swap(second.stickers[0], second.stickers[1]);
  EXPECT_NE(first, second);
  EXPECT_EQ(json::enumText(StickerGroup::Kind::iCloud), "iCloud");
}

}  // namespace
}  // namespace glimra
