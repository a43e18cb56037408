/*
 * Checks the debug drawing that turns a cutter stream back into a picture, along with the helpers
 * for file names and sheet size. The sheet's size is probed from the cut SVG, the PLT text is
 * parsed into moves in millimetres from the sheet's top left, and the moves are drawn with arrows
 * beside a legend. The height found by the probe matters to the parsing too, because the stream
 * measures upwards from the bottom edge. Most checks are tables of inputs, many of them malformed,
 * with whole-text comparisons for the finished drawing.
 */
#include "render/debug_toolpath_svg.h"

#include <gtest/gtest.h>

#include "render/cut_svg_probe.h"
#include "render/print_debug_files.h"

namespace glimra {
namespace {

namespace toolpath = DebugToolpathSVG;

// A sheet with no cuts: 288 x 504 points, which is 101.6 x 177.8 mm. The drawing tests take just
// the size from it and supply their own PLT stream.
const QByteArray kCutSVG =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="288.0000pt" height="504.0000pt" viewBox="0 0 288.0000 504.0000">
</svg>)";

// Replacement is one hyphen for one character, so the ten forbidden ones in a row give ten hyphens
// and runs are not merged. Letters outside ASCII stay, and an empty title falls back to a fixed
// name.
TEST(PrintDebugFiles, BaseNameReplacesTheCharactersFilesTripOver) {
  const struct {
    std::string title, base;
  } cases[] = {
      {"Summer sheet", "Summer sheet"}, {"a/b:c\\d", "a-b-c-d"},
      {"/:\\?%*|\"<>", "----------"},   {"", "Glimra"},
      {"Café 100%", "Café 100-"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitizedFileBaseName(c.title), c.base) << c.title;
}

// Units are matched in either case and with whitespace around them; a bare number counts as
// millimetres. Points go by 72 to the inch and pixels by 96, so 504pt is 7 * 25.4 = 177.8 mm. A
// percentage, a unit without a number and a value beyond the range of a double give nothing.
TEST(CutSVGProbe, ReadsLengthsInAnyUnit) {
  const struct {
    std::optional<std::string> text;
    std::optional<double> mm;
  } cases[] = {
      {"504pt", 177.8},
      {"504 PT", 177.8},
      {" 10mm\n", 10},
      {"96px", 25.4},
      {"2in", 50.8},
      {"1.5cm", 15},
      {"12", 12},
      {"100%", std::nullopt},
      {"pt", std::nullopt},
      {std::nullopt, std::nullopt},
      {"1e999mm", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto mm = svgLengthInMM(c.text);
    // This has to stop the test on a mismatch, since the next line dereferences the expected value
    // whenever a length was read.
    ASSERT_EQ(mm.has_value(), c.mm.has_value()) << c.text.value_or("absent");
    if (mm) EXPECT_NEAR(*mm, *c.mm, 1e-9) << *c.text;
  }
}

// Width and height are taken as a pair, then the viewBox as a pair, and both numbers must be
// positive. In the row with width 0mm the valid 5mm height is therefore not combined with the
// viewBox's 30. A nested svg element that states no size leaves the outer one's in force, and when
// none is found the size is 4 x 7 inches.
TEST(CutSVGProbe, TakesTheSizeOfTheLastSvgElementThatStatesOne) {
  const struct {
    QByteArray svg;
    double width, height;
  } cases[] = {
      {kCutSVG, 101.6, 177.8},
      {R"(<svg width="100%" height="100%" viewBox="0,0,50,70"/>)", 50, 70},
      {R"(<SVG viewbox="0 0 30 40"/>)", 30, 40},
      {R"(<svg viewBox="0 0 30"/>)", 101.6, 177.8},
      {R"(<svg width="0mm" height="5mm" viewBox="0 0 30 -1"/>)", 101.6, 177.8},
      {R"(<svg width="10mm" height="20mm"><svg width="1in" height="2in"/></svg>)", 25.4, 50.8},
      {R"(<svg width="10mm" height="20mm"><svg/></svg>)", 10, 20},
      {"not xml at all", 101.6, 177.8},
  };
  for (const auto& c : cases) {
    const CutSVGProbe probe = CutSVGProbe::read(c.svg);
    EXPECT_NEAR(probe.widthMM, c.width, 1e-9) << c.svg.toStdString();
    EXPECT_NEAR(probe.heightMM, c.height, 1e-9) << c.svg.toStdString();
  }
}

// Three decimals are written and then trailing zeros cut, together with a bare decimal point.
// -0.0001 rounds to -0.000 and so becomes "-0", keeping its sign, while the zeros of 1200 stand
// before the point and stay.
TEST(DebugToolpathSVG, FormatsNumbersWithoutTrailingZeros) {
  const struct {
    double value;
    std::string text;
  } cases[] = {{101.6, "101.6"}, {25, "25"},     {0.12345, "0.123"}, {-0.0001, "-0"},
               {173.6, "173.6"}, {1200, "1200"}, {-2.5, "-2.5"},     {0.0005, "0.001"}};
  for (const auto& c : cases) EXPECT_EQ(toolpath::formatNumber(c.value), c.text) << c.value;
}

TEST(DebugToolpathSVG, ReadsMovesBackFromThePLTStream) {
  using Move = toolpath::ToolMove;
  // The sheet height in mm. A pair "D4000,400" becomes x = 400 / 40 = 10 and y = 100 - 4000 / 40 =
  // 0: the numbers swap places and the first one is flipped.
  const double H = 100;
  // Expected moves list start, end, whether the knife is down, and the pressure in force. A
  // malformed KP clears the pressure set before it instead of leaving it. Empty fields between
  // commas are skipped, so "D,,4000,120" reads as 4000,120, whereas a pair with too many or too
  // few numbers is ignored and the position stays.
  const struct {
    std::string plt;
    std::vector<Move> moves;
  } cases[] = {
      // The first coordinate only places the knife, even when it cuts.
      {"IN VER0.1.0 KP42 D4000,0 D4000,400 U0,400 @",
       {{{0, 0}, {10, 0}, true, 42}, {{10, 0}, {10, 100}, false, 42}}},
      // Lower-case letters move too; a lower-case pressure and odd coordinates do not count.
      {"U4000,0 d4000,40 kp9 u4000,80 D1,2,3 D5 D,,4000,120 Dx,1",
       {{{0, 0}, {1, 0}, true, std::nullopt},
        {{1, 0}, {2, 0}, false, std::nullopt},
        {{2, 0}, {3, 0}, true, std::nullopt}}},
      // A pressure without digits, or with letters after them, is no pressure.
      {"KP7 U0,0 KP D0,40 KP5x D0,80 KP+6 D0,120 KP-3 D0,160",
       {{{0, 100}, {1, 100}, true, std::nullopt},
        {{1, 100}, {2, 100}, true, std::nullopt},
        {{2, 100}, {3, 100}, true, 6},
        {{3, 100}, {4, 100}, true, -3}}},
      // Positions closer than 0.0001 mm make no move; an overflowing number is no number.
      {"U0,0 D0,0 D0,1 U99999999999999999999,0", {{{0, 100}, {0.025, 100}, true, std::nullopt}}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(toolpath::parseToolMoves(c.plt, H), c.moves) << c.plt;
}

// The legend and frame of the 4 x 7 in sheet, after the start and end circles.
const std::string kLegend =
    R"(  <line x1="101.6" y1="0" x2="101.6" y2="177.8" stroke="#d6dae1" stroke-width="0.2"/>
  <text x="106.6" y="8" font-family="Arial, sans-serif" font-size="4.2" font-weight="700" fill="#111827">Toolpath debug</text>
  <text x="106.6" y="15" font-family="Arial, sans-serif" font-size="2.8" fill="#4b5563">Arrows show printer command direction.</text>
  <line x1="106.6" y1="25" x2="122.6" y2="25" stroke="#e5007e" stroke-width="0.45" opacity="1"/>
    <polygon points="122.6,25 121.05,25.651 121.05,24.349" fill="#e5007e" stroke="none" opacity="1"/>
  <text x="126.6" y="26" font-family="Arial, sans-serif" font-size="2.8" fill="#374151">Kiss cut D moves KP42</text>
  <line x1="106.6" y1="34" x2="122.6" y2="34" stroke="#ff8a00" stroke-width="0.45" opacity="1"/>
    <polygon points="122.6,34 121.05,34.651 121.05,33.349" fill="#ff8a00" stroke="none" opacity="1"/>
  <text x="126.6" y="35" font-family="Arial, sans-serif" font-size="2.8" fill="#374151">Perf cut D moves KP30</text>
  <line x1="106.6" y1="43" x2="122.6" y2="43" stroke="#246bce" stroke-width="0.45" stroke-dasharray="1.8 1.2" opacity="1"/>
    <polygon points="122.6,43 121.05,43.651 121.05,42.349" fill="#246bce" stroke="none" opacity="1"/>
  <text x="126.6" y="44" font-family="Arial, sans-serif" font-size="2.8" fill="#374151">Travel U moves</text>
  <circle cx="107.8" cy="61" r="1.15" fill="#16a34a"/><text x="111.6" y="62" font-family="Arial, sans-serif" font-size="2.8" fill="#374151">Start</text>
  <circle cx="107.8" cy="69" r="1.15" fill="#dc2626"/><text x="111.6" y="70" font-family="Arial, sans-serif" font-size="2.8" fill="#374151">End / park</text>
  <text x="106.6" y="170.8" font-family="Arial, sans-serif" font-size="2.7" fill="#6b7280">Sheet: 101.6mm x 177.8mm</text>
</svg>
)";

// The picture is 72 mm wider than the sheet, 101.6 + 72 = 173.6, to make room for the legend. The
// text stops inside the open travel group, which the expected strings below go on to fill and
// close.
const std::string kHead =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="173.6mm" height="177.8mm" viewBox="0 0 173.6 177.8">
  <rect x="0" y="0" width="100%" height="100%" fill="#fbfbf8"/>
  <rect x="0" y="0" width="101.6" height="177.8" fill="#ffffff" stroke="#c9ced6" stroke-width="0.25"/>
  <g id="travel-moves" fill="none" stroke="#246bce" stroke-width="0.18" stroke-dasharray="1.8 1.2" stroke-linecap="round" opacity="0.8">
)";

TEST(DebugToolpathSVG, DrawsEveryMoveWithItsDirectionBesideALegend) {
  // A kiss cut across, a perforation dash down, then the knife parks.
  const QByteArray plt = "IN VER0.1.0 KP42 U4064,1524 D4064,2540 KP30 D3064,2540 U6476,2540 @";
  // The travel move comes last in the stream but first in the picture, so that cuts are painted
  // over it. U4064,1524 is x = 1524 / 40 = 38.1 and y = 177.8 - 101.6 = 76.2, where the start
  // circle sits. An arrowhead has its tip on the move's end and its base 1.55 mm back, 0.651 mm to
  // either side.
  const std::string expected = kHead + R"(    <path d="M 63.5 101.2 L 63.5 15.9"/>
    <polygon points="63.5,15.9 64.151,17.45 62.849,17.45" fill="#246bce" stroke="none" opacity="0.8"/>
  </g>
  <g id="cut-moves" fill="none" stroke-linecap="round">
    <path d="M 38.1 76.2 L 63.5 76.2" stroke="#e5007e" stroke-width="0.3"/>
    <polygon points="63.5,76.2 61.95,76.851 61.95,75.549" fill="#e5007e" stroke="none" opacity="1"/>
    <path d="M 63.5 76.2 L 63.5 101.2" stroke="#ff8a00" stroke-width="0.34"/>
    <polygon points="63.5,101.2 62.849,99.65 64.151,99.65" fill="#ff8a00" stroke="none" opacity="1"/>
  </g>
  <circle cx="38.1" cy="76.2" r="1.15" fill="#16a34a" stroke="#ffffff" stroke-width="0.35"/>
  <circle cx="63.5" cy="15.9" r="1.15" fill="#dc2626" stroke="#ffffff" stroke-width="0.35"/>
)" + kLegend;
  EXPECT_EQ(toolpath::makeSVG(kCutSVG, plt, 42, 30).toStdString(), expected);
}

TEST(DebugToolpathSVG, WithoutMovesDrawsTheSheetAndLegendOnly) {
  const std::string expected = kHead + R"(  </g>
  <g id="cut-moves" fill="none" stroke-linecap="round">
  </g>
)" + kLegend;
  // A pressure command alone is no move. Both groups are still written, but empty, and the start
  // and end circles are left out because there is no position to put them on.
  EXPECT_EQ(toolpath::makeSVG(kCutSVG, "IN VER0.1.0 KP42 @", 42, 30).toStdString(), expected);
  // A cut SVG that does not read leaves the 4 x 7 in sheet.
  EXPECT_EQ(toolpath::makeSVG("<svg", "\xff\xfe garbage", 42, 30).toStdString(), expected);
}

TEST(DebugToolpathSVG, ToldApartByPressureOnlyWhenThePressuresDiffer) {
  const QByteArray plt = "KP30 U0,0 D0,400";
  // The stroke width has to be part of the searched text: the legend draws its samples in the same
  // colours at width 0.45, so a colour by itself would be found in any drawing.
  const std::string kiss = R"(stroke="#e5007e" stroke-width="0.3")";
  const std::string perf = R"(stroke="#ff8a00" stroke-width="0.34")";
  // Equal pressures: every knife move is a kiss cut.
  const std::string equal = toolpath::makeSVG(kCutSVG, plt, 30, 30).toStdString();
  // The stream's pressure 30 matches both settings here and cannot tell the cuts apart; with 42
  // and 30 below it matches the perforation alone.
  EXPECT_NE(equal.find(kiss), std::string::npos);
  EXPECT_EQ(equal.find(perf), std::string::npos);
  const std::string differ = toolpath::makeSVG(kCutSVG, plt, 42, 30).toStdString();
  EXPECT_EQ(differ.find(kiss), std::string::npos);
  EXPECT_NE(differ.find(perf), std::string::npos);
}

// The pressures in the labels come from the arguments, as the stream is empty, and a negative one
// is shown as it is. The search spans the closing tag so that nothing may follow the number.
TEST(DebugToolpathSVG, EscapesTheLegendLabels) {
  const std::string svg = toolpath::makeSVG(kCutSVG, "", -5, 7).toStdString();
  EXPECT_NE(svg.find(">Kiss cut D moves KP-5</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Perf cut D moves KP7</text>"), std::string::npos);
}

}  // namespace
}  // namespace glimra
