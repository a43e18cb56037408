/*
 * Checks how SVG cut paths become the cutter's text commands, from whole documents down to single
 * numbers. Most tests build a small SVG, encode it and compare the entire command string, so a
 * change of order, rounding or spacing shows up at once. The later tests call the steps beneath
 * separately: sheet height, SVG reading, path data and curve flattening. Expected coordinates are
 * in units of 1/40 mm, written as the distance up from the sheet's bottom edge, then the distance
 * across. Failures are expected as PLTError, whose kind separates unreadable XML from unusable
 * input.
 */
#include <gtest/gtest.h>

#include <limits>

#include "render/plt_encoder.h"
#include "render/plt_error.h"
#include "render/plt_path_data.h"
#include "render/plt_svg_reader.h"

namespace glimra {
namespace {

using PLTEncoder::Polyline;

// The unit of the height also sets the scale of the path coordinates: with "504pt" they are read
// as points, with "100mm" as millimetres, although the width stays 288pt. The body is inserted
// unescaped, so it must be markup already.
QByteArray svgDocument(const std::string& height, const std::string& body) {
  return QByteArray::fromStdString(R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="288pt" height=")" +
                                   height + R"(">)" + body + "</svg>");
}

// Expected strings in tests that omit these arguments depend on the defaults: kiss cuts appear as
// KP42 and perforations as KP53.
std::string encodeText(const QByteArray& svg, std::int64_t kiss = 42, std::int64_t perf = 53,
                       double dash = 8, double gap = 0.05) {
  return PLTEncoder::encode(svg, kiss, perf, dash, gap).toStdString();
}

std::string join(const std::vector<std::string>& tokens) {
  std::string text;
  for (const auto& token : tokens) text += (text.empty() ? "" : " ") + token;
  return text;
}

TEST(PLTEncoder, EncodesARectangleOnASheetMeasuredInPoints) {
  // A one-inch square centred 2 in across and 3.5 in down a 4 x 7 in sheet.
  const auto svg = svgDocument(
      "504pt", R"(<path d="M108 216 L180 216 L180 288 L108 288 Z" stroke="#000000" fill="none"/>)");
  // The path's first point, 108,216 pt, is 38.1 mm across and 76.2 mm down. On the 177.8 mm sheet
  // that gives (177.8 - 76.2) * 40 = 4064 and 38.1 * 40 = 1524.
  EXPECT_EQ(encodeText(svg),
            "IN VER0.1.0 KP42 U4064,1524 D4064,2540 D3048,2540 D3048,1524 D4064,1524 U6476,0 @");
}

TEST(PLTEncoder, DashesAPerforationAcrossItsVertices) {
  const Polyline line{{10, 10}, {30, 10}};
  // The 20 mm line takes dashes of 8 mm (320 units) and gaps of 0.05 mm (2 units): 400 to 720, 722
  // to 1042, then a last dash cut short at the line's end, 1200.
  EXPECT_EQ(join(PLTEncoder::perfPathCommands(line, 8, 0.05, 177.8)),
            "U6712,400 D6712,720 U6712,722 D6712,1042 U6712,1044 D6712,1200");
  // A vertex exactly at a dash's end is written twice: once reached, once as the change.
  const Polyline corner{{0, 0}, {8, 0}, {8, 8}};
  // The gap is measured past the corner: 1 mm down the second side lifts to (100 - 1) * 40 = 3960,
  // and the remaining 7 mm are cut to 3680.
  EXPECT_EQ(join(PLTEncoder::perfPathCommands(corner, 8, 1, 100)),
            "U4000,0 D4000,320 D4000,320 U3960,320 D3680,320");
  // Points closer than a micrometre are passed over.
  const Polyline repeated{{0, 0}, {0, 0}, {1, 0}};
  EXPECT_EQ(join(PLTEncoder::perfPathCommands(repeated, 8, 1, 100)), "U4000,0 D4000,40");
}

TEST(PLTEncoder, ChangesPressureWithAWiggleOnlyWhenItDiffers) {
  const auto svg = svgDocument("100mm", R"(
      <path d="M0 10 L5 10" stroke="#FF8800"/>
      <path d="M0 1 L5 1" stroke="black"/>
      <path d="M0 2 L5 2" stroke="#ff8801"/>)");
  // The perforation is first in the document but lowest on the sheet, and comes out last. Before
  // KP53 the raised knife moves 4 units (0.1 mm) sideways and back. "#ff8801" counts as a kiss
  // cut, so the perforation colour must match exactly apart from case. The 100 mm dash outlasts
  // the 5 mm line, leaving one stroke.
  EXPECT_EQ(encodeText(svg, 42, 53, 100, 1),
            "IN VER0.1.0 KP42 U3960,0 D3960,200 U3920,0 D3920,200 "
            "U3600,0 U3600,4 U3600,0 KP53 U3600,0 D3600,200 U6476,0 @");
  EXPECT_EQ(encodeText(svg, 42, 42, 100, 1),
            "IN VER0.1.0 KP42 U3960,0 D3960,200 U3920,0 D3920,200 U3600,0 D3600,200 U6476,0 @");
}

TEST(PLTEncoder, KeepsDocumentOrderAmongCutsAtTheSameHeight) {
  const auto svg = svgDocument("100mm", R"(
      <path d="M9 5 L9 9" stroke="#000"/><path d="M1 5 L1 9" stroke="#000"/>)");
  // Both cuts start at y 5, so sorting by x as well would wrongly put the one at x 1 first.
  EXPECT_EQ(encodeText(svg), "IN VER0.1.0 KP42 U3800,360 D3640,360 U3800,40 D3640,40 U6476,0 @");
}

TEST(PLTEncoder, SkipsWhatIsNotACutPath) {
  // No stroke, no data, a single point, a foreign or upper-case element name, and a
  // namespaced path (namespaces are not resolved) are all passed over.
  const auto svg = svgDocument("100mm", R"(
      <path d="M0 0 L5 5"/><path stroke="#000"/><path d="M1 1" stroke="#000"/>
      <PATH d="M0 0 L5 5" stroke="#000"/><svg:path d="M0 0 L5 5" stroke="#000"/>
      <rect x="0" y="0" width="5" height="5" stroke="#000"/>)");
  // With no cut to make, even the pressure command is left out.
  EXPECT_EQ(encodeText(svg), "IN VER0.1.0 U6476,0 @");
}

TEST(PLTEncoder, EncodesPlainAndGeneralXmlAlike) {
  // The comment leaves the document to the general XML reader.
  const std::string body =
      R"(<path d="M0 0 C 10 0 10 10 0 10 Z" stroke="#000"/><path d="m5 5 l1 2" stroke="#ff8800"/>)";
  const std::string plain = encodeText(svgDocument("100mm", body));
  EXPECT_EQ(encodeText(svgDocument("100mm", "<!-- cuts -->" + body)), plain);
  // Guards against the two readers agreeing merely because both lost the perforation.
  EXPECT_NE(plain.find("KP53"), std::string::npos);
}

TEST(PLTEncoder, ReportsMalformedXmlWithTheParsersText) {
  try {
    PLTEncoder::encode("<svg><path d='M0 0 L1 1' stroke='#000'></svg>", 1, 1, 8, 1);
    FAIL() << "no error";
  } catch (const PLTError& error) {
    EXPECT_EQ(error.kind(), PLTError::Kind::parseError);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The parser's own wording is not pinned down.
    EXPECT_EQ(std::string(error.what()).rfind("PLT SVG parse: ", 0), 0u) << error.what();
    EXPECT_GT(error.text().size(), 0u);
  }
  EXPECT_THROW(PLTEncoder::encode("", 1, 1, 8, 1), PLTError);
  EXPECT_STREQ(PLTError::badInput("cut SVG base64 decode failed").what(),
               "PLT encode: cut SVG base64 decode failed");
}

TEST(PLTEncoder, RefusesCutsTheCutterCannotTake) {
  const auto perf = svgDocument("100mm", R"(<path d="M0 0 L5 0" stroke="#ff8800"/>)");
  // A dash of no length never cuts, and with no gap never moves on.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN has cases of its own because every ordered comparison with it is false, so a test such as
  // "dash <= 0" would let it through.
  for (const auto& [dash, gap] : std::vector<std::pair<double, double>>{
           {0, 0}, {0, 5}, {-1, 2}, {2, -1}, {nan, 1}, {1, nan}}) {
    try {
      encodeText(perf, 1, 1, dash, gap);
      ADD_FAILURE() << dash << " " << gap;
    } catch (const PLTError& error) {
      EXPECT_EQ(error.kind(), PLTError::Kind::badInput);
      EXPECT_STREQ(error.what(),
                   "PLT encode: perforation dash must be longer than 0 mm and its gap not "
                   "negative");
    }
  }
  // A zero gap is allowed, since the dash alone carries the walk forward.
  EXPECT_NO_THROW(encodeText(perf, 1, 1, 2, 0));
  // The same pattern is fine when there is no perforation to walk.
  const auto kiss = svgDocument("100mm", R"(<path d="M0 0 L5 0" stroke="#000"/>)");
  EXPECT_NO_THROW(encodeText(kiss, 1, 1, 0, 0));
  // Coordinates that are, or add up to, beyond any sheet never reach the curve flattening.
  for (const std::string data :
       {"M0 0 L1e300 0", "M0 0 C 0 0 1e300 1e300 5 5", "m 1e308 0 l 1e308 0 1e308 0",
        "M 1e15 0 c 1e15 0 1e15 0 1e15 0"}) {
    // In the third case the relative steps add up past the largest double, to infinity. In the
    // fourth every number is finite and the sum is still refused.
    const auto huge = svgDocument("100mm", R"(<path d=")" + data + R"(" stroke="#000"/>)");
    try {
      encodeText(huge);
      ADD_FAILURE() << data;
    } catch (const PLTError& error) {
      EXPECT_STREQ(error.what(), "PLT encode: cut path coordinate out of range") << data;
    }
  }
}

TEST(PLTEncoder, RoundsHalvesAwayFromZero) {
  // 0.3125 mm is exactly 12.5 units.
  EXPECT_EQ(PLTEncoder::formatPoint({0.3125, 10 - 0.3125}, 10), "13,13");
  // Rounding halves upwards would give -12 here, so the negative case is what shows the direction.
  EXPECT_EQ(PLTEncoder::formatPoint({-0.3125, 10 + 0.3125}, 10), "-13,-13");
}

TEST(PLTSvgReader, ReadsTheSheetHeight) {
  struct Case {
    std::string text;
    double mm;
  };
  const std::vector<Case> cases{
      {"177.8mm", 177.8}, {" 150 mm", 150}, {"\t150\tmm", 150},  {"504pt", 504 * 25.4 / 72},
      {"100", 100},       {"abcmm", 177.8}, {"abcpt", 7 * 25.4}, {"100MM", 177.8},
      {"", 177.8},        {"1e2mm", 100},   {"\n100mm", 177.8},
  };
  // The comparison is exact. Text without a unit is taken as millimetres; an upper-case unit, a
  // leading newline or an unreadable number gives the default height.
  for (const auto& c : cases) EXPECT_EQ(PLTEncoder::parseLengthMM(c.text), c.mm) << c.text;
  // 7 * 25.4 falls just below the literal 177.8, so the default for points is a different double
  // from the one for millimetres.
  EXPECT_EQ(PLTEncoder::parseLengthMM("abcpt"), 177.79999999999998);
}

TEST(PLTSvgReader, ScalesPointsAndMarksPerforations) {
  const auto parsed = PLTEncoder::parseSVG(svgDocument(
      "72pt", R"(<path d="M0 0 L72 36" stroke="#FF8800"/><path d="M0 0 L1 1" stroke="red"/>)"));
  EXPECT_DOUBLE_EQ(parsed.sheetHeightMM, 25.4);
  ASSERT_EQ(parsed.paths.size(), 2u);
  EXPECT_TRUE(parsed.paths[0].isPerf);
  EXPECT_FALSE(parsed.paths[1].isPerf);
  EXPECT_DOUBLE_EQ(parsed.paths[0].subPaths[0][1].x, 25.4);
  EXPECT_DOUBLE_EQ(parsed.paths[0].subPaths[0][1].y, 12.7);
}

TEST(PLTPathData, ReadsMovesLinesAndCloses) {
  struct Case {
    std::string data;
    std::vector<Polyline> polylines;
  };
  // After Z the current point is the subpath's start, so "m 5 5" from 10,10 begins at 15,15. A
  // line straight after Z opens a new polyline holding just its own end point. Extra pairs after M
  // are read as lines, and a number before the first command voids the whole path.
  const std::vector<Case> cases{
      {"M 0 0 L 10 0 10 10", {{{0, 0}, {10, 0}, {10, 10}}}},
      {"M 0 0 10 0", {{{0, 0}, {10, 0}}}},
      {"M10 10 L20 10 Z m 5 5 l 1 0", {{{10, 10}, {20, 10}, {10, 10}}, {{15, 15}, {16, 15}}}},
      {"m 5 5 l 1 1", {{{5, 5}, {6, 6}}}},
      {"M0,0L1e3,0", {{{0, 0}, {1000, 0}}}},
      {"M0 0 L+5 0", {{{0, 0}}}},                     // "+" starts no number
      {"M0 0 L5 0 H 10 L 20 0", {{{0, 0}, {5, 0}}}},  // H ends the reading
      {"M0 0 L5 0 Z L 3 3", {{{0, 0}, {5, 0}, {0, 0}}, {{3, 3}}}},
      {"M0 0 L5 0 L0 0 Z", {{{0, 0}, {5, 0}, {0, 0}}}},  // already back at the start
      {"M1-2-3-4", {{{1, -2}, {-3, -4}}}},
      {"M 0 0 L 1.2.3 4", {{{0, 0}}}},
      {"M", {}},
      {"12 M 0 0 L 1 1", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(PLTEncoder::parsePathData(c.data), c.polylines) << c.data;
}

TEST(PLTPathData, FlattensCurvesWithinTolerance) {
  // The control points lie only 0.05 mm off the chord, so the curve collapses to its two ends.
  const auto straight = PLTEncoder::parsePathData("M0 0 C 1 0.05 2 -0.05 3 0");
  EXPECT_EQ(straight, (std::vector<Polyline>{{{0, 0}, {3, 0}}}));

  const auto arc = PLTEncoder::parsePathData("M0 0 c 0 55 45 100 100 100");
  ASSERT_EQ(arc.size(), 1u);
  EXPECT_GT(arc[0].size(), 8u);
  EXPECT_EQ(arc[0].back(), (Point{100, 100}));
  // The control points' x values (0, 0, 45, 100) never decrease, so neither does the curve's x; a
  // step back would mean the halves were joined in the wrong order.
  for (std::size_t i = 1; i < arc[0].size(); ++i) {
    EXPECT_GE(arc[0][i].x, arc[0][i - 1].x);  // in order along the curve
  }
  // A curve whose halving would overflow is refused before it is split at all.
  EXPECT_THROW(PLTEncoder::parsePathData("M0 0 C 1e308 1e308 -1e308 -1e308 1e308 -1e308"),
               PLTError);
}

}  // namespace
}  // namespace glimra
