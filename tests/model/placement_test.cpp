/*
 * Checks how a placement and its peel tab settings are read from and written to JSON, and how a
 * placement maps points between its own normalised box and the sheet. JSON holds the rotation in
 * degrees while the struct holds radians, so a round trip is compared with a tolerance first.
 * Missing optional keys take defaults; a missing required key or a malformed value throws.
 */
#include "model/placement.h"

#include <gtest/gtest.h>

#include <numbers>

namespace glimra {
namespace {

// The seven keys that must be present. The failure cases below each start from this text and spoil
// one thing.
const char* kRequiredOnly = R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E",
  "stickerID": "1F8FAD5B-D9CB-469F-A165-70867728950E", "positionX": 100, "positionY": 200,
  "sizeWidth": 50, "sizeHeight": 40, "rotationDegrees": 45})";

TEST(Placement, RequiredKeysOnlyGiveDefaults) {
  const Placement p = Placement::fromJson(json::parse(kRequiredOnly));
  EXPECT_EQ(p.position, (Point{100, 200}));
  EXPECT_EQ(p.size, (Size{50, 40}));
  EXPECT_NEAR(p.rotation, std::numbers::pi / 4, 1e-15);
  EXPECT_EQ(p.quantity, 1);
  EXPECT_TRUE(p.visible);
  EXPECT_FALSE(p.peelTab);
  EXPECT_FALSE(p.peelTabLayerID);
  EXPECT_EQ(p.rasterScale, 1);
  EXPECT_EQ(p.rasterOffsetX, 0);
  EXPECT_EQ(p.rasterOffsetY, 0);

  const json::Ordered out = p.toJson();
  // Seven required keys and five with defaults make 12, so an unset optional is left out rather
  // than written as null.
  EXPECT_EQ(out.size(), 12u);
  EXPECT_FALSE(out.contains("peelTab"));
  EXPECT_EQ(out.begin().key(), "id");
}

TEST(Placement, RoundTripKeepsEveryField) {
  // Quantity, visibility and the raster values all differ from their defaults, so a key lost on
  // the way would show up.
  Placement p{Uuid::random(),
              Uuid::random(),
              {10.5, -3},
              {96, 48},
              std::numbers::pi / 2,
              0,
              false,
              PeelTab{true, 4, -20},
              Uuid::random(),
              1.25,
              0.1,
              -0.2};
  const json::Ordered out = p.toJson();
  EXPECT_NEAR(out["rotationDegrees"].get<double>(), 90, 1e-12);
  const Placement back = Placement::fromJson(json::parse(json::writePretty(out)));
  EXPECT_NEAR(back.rotation, p.rotation, 1e-15);
  p.rotation = back.rotation;  // degrees and back may differ in the last bit
  EXPECT_EQ(back, p);
  EXPECT_EQ(back.quantity, 0);
  EXPECT_FALSE(back.visible);

  Placement q = p;
  // A change of 0.01 in the last field alone must break equality.
  q.rasterOffsetY = -0.21;
  EXPECT_NE(q, p);
}

TEST(Placement, DecodeFailures) {
  json::Value value = json::parse(kRequiredOnly);
  value.erase("sizeHeight");
  EXPECT_THROW(Placement::fromJson(value), json::DecodeError);
  value = json::parse(kRequiredOnly);
  value["stickerID"] = "0F8FAD5B";
  EXPECT_THROW(Placement::fromJson(value), json::DecodeError);
  value = json::parse(kRequiredOnly);
  // A wrong type inside the nested object fails the whole placement.
  value["peelTab"] = {{"radiusMM", "big"}};
  EXPECT_THROW(Placement::fromJson(value), json::DecodeError);
  value = json::parse(kRequiredOnly);
  value["sizeWidth"] = -5;  // taken as read: nothing is validated on decoding
  EXPECT_EQ(Placement::fromJson(value).size.width, -5);
}

TEST(Placement, PointMapsAreInverse) {
  Placement p;
  p.position = {200, 300};
  p.size = {80, 40};
  // Includes a negative angle and 7.5, which is more than a full turn.
  for (const double angle : {0.0, 0.3, std::numbers::pi / 2, -2.0, 7.5}) {
    p.rotation = angle;
    const Point centre = p.sheetPoint({0.5, 0.5});
    EXPECT_NEAR(centre.x, 200, 1e-12);
    EXPECT_NEAR(centre.y, 300, 1e-12);
    for (const Point q : {Point{0, 0}, Point{1, 0.25}, Point{-0.3, 1.7}}) {
      const Point back = p.normalizedPoint(p.sheetPoint(q));
      EXPECT_NEAR(back.x, q.x, 1e-12);
      EXPECT_NEAR(back.y, q.y, 1e-12);
    }
  }
  p.rotation = std::numbers::pi / 2;  // clockwise on the y-down sheet: right edge goes down
  // The right edge's middle is 40 from the centre, half the width of 80; a quarter turn takes it
  // to 40 below, from y 300 to 340.
  const Point right = p.sheetPoint({1, 0.5});
  EXPECT_NEAR(right.x, 200, 1e-12);
  EXPECT_NEAR(right.y, 340, 1e-12);
}

TEST(Placement, SizeInMillimetresIsTheBoxBeforeRotation) {
  Placement p;
  p.size = {96, 48};
  p.rotation = 1.2;
  // 96 sheet units are one inch, so 48 give 12.7 mm.
  EXPECT_DOUBLE_EQ(p.sizeMM().width, 25.4);
  EXPECT_DOUBLE_EQ(p.sizeMM().height, 12.7);
}

TEST(PeelTab, DecodingDefaultsAndClamps) {
  // Out-of-range values are clamped, not refused: radius 1 becomes 2, 25 becomes 10, and an offset
  // of -400 becomes -250.
  const std::pair<const char*, PeelTab> cases[] = {
      {"{}", {true, 6, 0}},
      {R"({"radiusMM": 1})", {true, 2, 0}},
      {R"({"radiusMM": 25, "lateralOffsetMM": -400})", {true, 10, -250}},
      {R"({"enabled": false})", {false, 6, 0}},
      {R"({"lateralOffsetMM": 12.5})", {true, 6, 12.5}},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(PeelTab::fromJson(json::parse(text)), expected) << text;
  }
  EXPECT_EQ(json::writeCompact(PeelTab{}.toJson()),
            R"({"enabled":true,"radiusMM":6.0,"lateralOffsetMM":0.0})");
}

}  // namespace
}  // namespace glimra
