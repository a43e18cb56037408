// A corner radius at no margin on artwork of thin strokes: the knife never runs across a
// stroke beside a rounded corner, nor across its own cut.
#include <gtest/gtest.h>

#include <string>

#include "geometry/placement_cut_resolver.h"
#include "model/sheet_units.h"
#include "support/cut_clearance.h"
#include "support/geometry_test_support.h"
#include "support/thin_strokes.h"

namespace glimra {
namespace {

TEST(ThinStrokeCut, ARadiusAtNoMarginNeverCutsAcrossAStroke) {
  for (const testing::ThinStrokeShape& shape : testing::thinStrokeShapes()) {
    const CutPath artwork = shape.path();
    // An imported drawing is cut at no margin from the start; a trace is one slider away.
    for (const auto kind : {StickerCutLayer::Kind::svg, StickerCutLayer::Kind::imageTrace}) {
      for (int radius = 1; radius <= 8; ++radius) {
        const std::string where = shape.name + ", radius " + std::to_string(radius) +
                                  (kind == StickerCutLayer::Kind::svg ? ", drawn" : ", traced");
        Sticker sticker;
        sticker.id = Uuid::random();
        sticker.cutLayers = {testing::cutLayer(artwork)};
        sticker.cutLayers[0].kind = kind;
        sticker.cutLayers[0].cornerRadiusMM = radius;  // the margin left at nothing
        Placement placement;
        placement.stickerID = sticker.id;
        placement.size = {shape.size().width * kSheetPointsPerMM,
                          shape.size().height * kSheetPointsPerMM};
        const Size size = placement.sizeMM();

        const std::vector<ResolvedPlacementCut> cuts =
            PlacementCutResolver::resolvedCuts(placement, sticker);
        ASSERT_EQ(cuts.size(), 1u) << where;
        const CutPath& cut = cuts.front().path;
        const testing::CutClearance clearance = testing::measureCutClearance(artwork, cut, size);
        EXPECT_FALSE(clearance.crossesItself) << where << ": " << clearance.describe();
        EXPECT_FALSE(testing::crossesArtwork(artwork, cut, size)) << where;
        // One ring round the whole piece: no stroke is cut off from the rest.
        EXPECT_EQ(cut.subpaths.size(), 1u) << where;
        // Where the rounding runs across nothing, the corners are cut as rounded.
        const CutPath rounded = artwork.roundingCorners(radius, size);
        if (!testing::crossesArtwork(artwork, rounded, size) &&
            !testing::measureCutClearance(artwork, rounded, size).crossesItself) {
          EXPECT_EQ(cut, rounded) << where;
        }
      }
    }
  }
}

}  // namespace
}  // namespace glimra
