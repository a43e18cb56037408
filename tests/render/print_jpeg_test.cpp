#include "render/print_jpeg.h"

#include <gtest/gtest.h>

#include <numbers>

#include "geometry/placement_cut_resolver.h"
#include "model/sheet_units.h"
#include "render/render_test_support.h"
#include "support/geometry_test_support.h"
#include "support/stroke_profile.h"

namespace glimra {
namespace {

using PrintJobRenderer::kMaxPrintJPEGBytes;
using PrintJobRenderer::renderSheetJPEG;
using testing::near;

const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kOrange(255, 136, 0);
// Blue drawn at 85 % over the white paper.
const QColor kFadedBlue(38, 38, 255);

// The decoded JPEG, after checking it is one and within the printer's limit.
QImage decoded(const std::optional<QByteArray>& jpeg) {
  if (!jpeg) {
    ADD_FAILURE() << "no JPEG";
    return {};
  }
  EXPECT_TRUE(jpeg->startsWith("\xFF\xD8\xFF"));
  EXPECT_LE(jpeg->size(), kMaxPrintJPEGBytes);
  return QImage::fromData(*jpeg, "JPEG");
}

// The pixel under a sheet point (96 per inch), inside the printer's frame.
QRgb atSheetPoint(const QImage& image, double x, double y) {
  return image.pixel(static_cast<int>(x * 3.125) + 8, static_cast<int>(y * 3.125) + 14);
}

SheetSettings customSheet(double width, double height, bool cuts = true) {
  SheetSettings sheet;
  sheet.mediaType = MediaType::custom;
  sheet.customWidthInches = width;
  sheet.customHeightInches = height;
  sheet.customSupportsCut = cuts;
  return sheet;
}

SheetSettings printOnlySheet() {
  SheetSettings sheet;
  sheet.mediaType = MediaType::printOnly;
  return sheet;
}

const std::unordered_map<Uuid, Sticker> kNoStickers;

TEST(PrintJPEG, SizesTheSheetByItsMediaInsideAWhiteFrame) {
  const struct {
    SheetSettings sheet;
    int width, height;
  } cases[] = {
      {SheetSettings{}, 1216, 2128},
      {printOnlySheet(), 1216, 1828},
      {customSheet(4.5, 8), 1366, 2428},
      {customSheet(4.001, 7), 1216, 2128},  // 1200.3 pixels round to 1200
      {customSheet(0.001, 0.001), 17, 29},  // at least one pixel
  };
  for (const auto& c : cases) {
    // Dark grey has no colour to bleed across JPEG blocks, and the frame's 8 and 16 pixel
    // bands are whole blocks, so they decode white.
    const QImage image = decoded(renderSheetJPEG({}, kNoStickers, c.sheet, {}, "#202020"));
    ASSERT_EQ(image.size(), QSize(c.width, c.height));
    if (c.width < 100) continue;
    const int w = image.width();
    const int h = image.height();
    EXPECT_TRUE(near(image.pixel(4, h / 2), kWhite, 4));
    EXPECT_TRUE(near(image.pixel(w - 4, h / 2), kWhite, 4));
    EXPECT_TRUE(near(image.pixel(w / 2, 4), kWhite, 4));
    EXPECT_TRUE(near(image.pixel(w / 2, h - 4), kWhite, 4));
    EXPECT_TRUE(near(image.pixel(10, 20), QColor(32, 32, 32), 4));
    EXPECT_TRUE(near(image.pixel(w - 12, h - 20), QColor(32, 32, 32), 4));
  }
}

TEST(PrintJPEG, ABackgroundColourThatReadsCoversTheBackgroundImage) {
  testing::ImageFolder folder;
  const std::string blue = folder.solid("blue.png", 30, 50, QColor(0, 0, 255));
  const struct {
    std::optional<std::string> colour;
    std::optional<std::string> image;
    QColor expected;
  } cases[] = {
      {"#FF8800", blue, kOrange},
      {"xFF8800", blue, kOrange},  // only the first character is dropped
      {"#ff8800", std::nullopt, kOrange},
      {"#FF880", blue, kFadedBlue},  // too short
      {"#GG0000", blue, kFadedBlue},
      {"", blue, kFadedBlue},
      {std::nullopt, blue, kFadedBlue},
      {std::nullopt, folder.missing("missing.png"), kWhite},
      {std::nullopt, std::nullopt, kWhite},
  };
  for (const auto& c : cases) {
    const QImage image =
        decoded(renderSheetJPEG({}, kNoStickers, SheetSettings{}, c.image, c.colour));
    EXPECT_TRUE(near(atSheetPoint(image, 192, 336), c.expected))
        << c.colour.value_or("none") << " "
        << QColor(atSheetPoint(image, 192, 336)).name().toStdString();
  }
}

TEST(PrintJPEG, TurnsAndFramesStickerImagesAsOnTheCanvas) {
  testing::ImageFolder folder;
  // Red on the left, green on the right.
  QImage halves(100, 100, QImage::Format_RGB32);
  halves.fill(kGreen);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 50; ++x) halves.setPixelColor(x, y, kRed);
  }
  const Sticker sticker = testing::stickerWithImage(folder.save("halves.png", halves));
  Sticker unreadable = testing::stickerWithImage(folder.missing("missing.png"));
  const std::unordered_map<Uuid, Sticker> stickers{{sticker.id, sticker},
                                                   {unreadable.id, unreadable}};
  const Placement plain = testing::placementOf(sticker, 192, 336, 96);

  Placement turned = plain;  // a quarter turn clockwise brings the left half to the top
  turned.rotation = std::numbers::pi / 2;
  Placement framed = plain;  // half size, moved down by a quarter of the box
  framed.rasterScale = 0.5;
  framed.rasterOffsetY = 0.25;
  const Placement broken = testing::placementOf(unreadable, 192, 336, 96);

  const struct {
    Placement placement;
    double x, y;
    QColor expected;
  } cases[] = {
      {plain, 192 - 24, 336, kRed},       {plain, 192 + 24, 336, kGreen},
      {plain, 192, 336 - 60, kWhite},     {turned, 192, 336 - 24, kRed},
      {turned, 192, 336 + 24, kGreen},    {framed, 192 - 12, 336 - 36, kWhite},
      {framed, 192 - 12, 336 + 24, kRed}, {framed, 192 + 12, 336 + 24, kGreen},
      {broken, 192, 336, kWhite},
  };
  for (const auto& c : cases) {
    const QImage image = decoded(renderSheetJPEG({c.placement}, stickers, SheetSettings{}, {}, {}));
    EXPECT_TRUE(near(atSheetPoint(image, c.x, c.y), c.expected, 24))
        << c.x << ", " << c.y << ": " << QColor(atSheetPoint(image, c.x, c.y)).name().toStdString();
  }
}

// A drawing prints from its vectors at the print's 300 dots per inch. Enlarged from 13 to 80
// mm, its 0.3 mm line is as dark, as wide and as sharp as in the same drawing given as a
// large picture; stretched from its stated 46 pixels it printed as a grey smudge (darkest
// 118, with some 50 pixels of grey about it) on whose sides the cut of the true drawing ran.
TEST(PrintJPEG, DrawsADrawingFromItsVectorsAtThePrintResolution) {
  testing::ImageFolder folder;
  const auto [drawing, picture, top, bottom] = testing::drawingAbovePicture(folder);
  const std::unordered_map<Uuid, Sticker> stickers{{drawing.id, drawing}, {picture.id, picture}};

  const QImage image = decoded(renderSheetJPEG({top, bottom}, stickers, SheetSettings{}, {}, {}));
  // Across the line down the drawing's middle, where the placements' centres are.
  const auto across = [&](const Placement& placement) {
    const int x = static_cast<int>(placement.position.x * 3.125) + 8;
    const int y = static_cast<int>(placement.position.y * 3.125) + 14;
    return testing::StrokeProfile::across(image, y, x - 60, x + 60);
  };
  const testing::StrokeProfile drawn = across(top);
  const testing::StrokeProfile expected = across(bottom);
  ASSERT_GT(expected.dark, 15) << "the picture's line is some 22 pixels wide";
  testing::expectAsSharpAs(drawn, expected);
}

// A drawing prints where its knife runs, each side within 0.1 mm, at margin 0: painted from the
// user units its cut is made from (96 an inch, also without a view box) and stretched over its
// box as its cut is, its shapes' lengths taken as the cut takes them. Painted by Qt's own mapping
// (90 an inch) a drawing in mm without a view box printed 79.9 x 55.4 mm round a cut of 75.0
// x 51.9; drawn in its own proportion over a box of another, it printed past its cut (1 mm at top
// and bottom in a layout's old 30 x 20 pt box).
TEST(PrintJPEG, PrintsADrawingWhereItsCutIs) {
  testing::ImageFolder folder;
  const double mm = kSheetPointsPerInch / kMMPerInch;
  const QByteArray inMM = testing::ellipseWithoutViewBox("13mm", "9mm", 23.0315, 15.9449);
  const QByteArray withViewBox =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="13mm" height="9mm" viewBox="0 0 13 9">)"
      R"(<ellipse cx="6.5" cy="4.5" rx="6.5" ry="4.5"/></svg>)";
  // Qt takes a rectangle's width in mm at 90 an inch and drops the unit of its x: the square
  // printed 28 mm wide round a cut of 7.9 mm.
  const QByteArray shapeInMM =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="50mm" height="50mm" viewBox="0 0 189 189">)"
      R"(<rect x="10mm" y="10mm" width="30mm" height="30mm"/></svg>)";
  const struct {
    const char* name;
    QByteArray document;
    Size boxMM;
  } cases[] = {
      {"mm", inMM, {80, 80 * 9.0 / 13}},
      {"cm",
       testing::ellipseWithoutViewBox("1.3cm", "0.9cm", 23.0315, 15.9449),
       {80, 80 * 9.0 / 13}},
      {"in", testing::ellipseWithoutViewBox("0.5in", "0.35in", 22.5, 15.75), {80, 56}},
      {"pt", testing::ellipseWithoutViewBox("36pt", "25pt", 22.5, 15.625), {80, 80 * 25.0 / 36}},
      {"view box", withViewBox, {80, 80 * 9.0 / 13}},
      {"px", testing::ellipseWithoutViewBox("48", "32", 24, 16), {80, 80 * 32.0 / 48}},
      {"a layout's old 30 x 20 pt box", withViewBox, {80, 80 * 20.0 / 30}},
      {"a box out of proportion", inMM, {60, 60}},
      {"shape lengths in mm", shapeInMM, {50, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Sticker drawing =
        testing::drawingWithItsCut(folder.write(QStringLiteral("drawing.svg"), c.document));
    ASSERT_FALSE(drawing.cutLayers.empty());
    Placement placement = testing::placementOf(drawing, 192, 336, 0);
    placement.size = {c.boxMM.width * mm, c.boxMM.height * mm};
    const QImage image =
        decoded(renderSheetJPEG({placement}, {{drawing.id, drawing}}, SheetSettings{}, {}, {}));
    const QRectF knife = testing::knifeOnSheet(drawing, placement);
    const QRectF ink = testing::inkOnSheet(image, knife.adjusted(-20, -20, 20, 20), 3.125, {8, 14});
    EXPECT_TRUE(testing::sidesWithin(ink, knife, 0.1 * mm));
  }
}

// A picture covers its box in its own proportion, what sticks out cut off by the sheet's
// sides or the next sticker: one of its proportion fills it, one on a square box reaches past
// its sides.
TEST(PrintJPEG, APictureCoversItsBoxInItsOwnProportion) {
  testing::ImageFolder folder;
  const auto [drawing, picture, top, bottom] = testing::ellipseAbovePicture(folder);
  const std::unordered_map<Uuid, Sticker> stickers{{picture.id, picture}};
  Placement square = bottom;
  square.size = {bottom.size.height, bottom.size.height};
  for (const Placement& placement : {bottom, square}) {
    const QImage image = decoded(renderSheetJPEG({placement}, stickers, SheetSettings{}, {}, {}));
    const QRectF ink = testing::inkOnSheet(image, {0, 0, 384, 672}, 3.125, {8, 14});
    EXPECT_NEAR(ink.width(), bottom.size.width, 1);
    EXPECT_NEAR(ink.height(), bottom.size.height, 1);
  }
}

TEST(PrintJPEG, ClipsToTheCutLineOnlyOnMediaThatCut) {
  testing::ImageFolder folder;
  const std::string red = folder.solid("red.png", 60, 60, kRed);
  const CutPath centre = testing::polygonPath({{0.3, 0.3}, {0.7, 0.3}, {0.7, 0.7}, {0.3, 0.7}});
  const struct {
    SheetSettings sheet;
    CutPath path;
    bool crop;
    QColor corner;
  } cases[] = {
      {SheetSettings{}, centre, true, kWhite},
      {customSheet(4, 7, true), centre, true, kWhite},
      {customSheet(4, 7, false), centre, true, kRed},
      {printOnlySheet(), centre, true, kRed},
      {SheetSettings{}, centre, false, kRed},
      {SheetSettings{}, CutPath::unitRectangle(), true, kRed},  // no cut line of its own
  };
  for (const auto& c : cases) {
    Sticker sticker = testing::stickerWithImage(red, {testing::cutLayer(c.path)});
    sticker.cropRasterToCutLine = c.crop;
    const std::unordered_map<Uuid, Sticker> stickers{{sticker.id, sticker}};
    // An inch square: the cut line (grown by 1 mm for the clip) lies 6.6 mm in from its sides.
    const Placement placement = testing::placementOf(sticker, 192, 336, 96);
    const QImage image = decoded(renderSheetJPEG({placement}, stickers, c.sheet, {}, {}));
    EXPECT_TRUE(near(atSheetPoint(image, 192, 336), kRed, 24));
    EXPECT_TRUE(near(atSheetPoint(image, 192 - 40, 336 - 40), c.corner, 24))
        << static_cast<int>(c.sheet.mediaType) << " " << c.crop;
  }
}

TEST(PrintJPEG, DrawsEveryCopyOverTheLast) {
  testing::ImageFolder folder;
  const std::string translucent = folder.solid("half.png", 40, 40, QColor(255, 0, 0, 128));
  const Sticker sticker = testing::stickerWithImage(translucent);
  const std::unordered_map<Uuid, Sticker> stickers{{sticker.id, sticker}};
  // White shows through half the red once, an eighth of it after three copies.
  const struct {
    std::int64_t quantity;
    int green;
  } cases[] = {{1, 127}, {0, 127}, {-2, 127}, {3, 32}};
  for (const auto& c : cases) {
    Placement placement = testing::placementOf(sticker, 192, 336, 96);
    placement.quantity = c.quantity;
    const QImage image = decoded(renderSheetJPEG({placement}, stickers, SheetSettings{}, {}, {}));
    EXPECT_NEAR(qGreen(atSheetPoint(image, 192, 336)), c.green, 6) << c.quantity;
  }
}

// Dark pixels around the tab's content centre, where the peel glyph goes.
int darkPixelsAtTab(const QImage& image, const Placement& placement, const ResolvedPeelTab& tab) {
  const Point centre = placement.sheetPoint(tab.contentCenterNormalized);
  const int cx = static_cast<int>(centre.x * 3.125) + 8;
  const int cy = static_cast<int>(centre.y * 3.125) + 14;
  int dark = 0;
  for (int y = cy - 20; y <= cy + 20; ++y) {
    for (int x = cx - 20; x <= cx + 20; ++x) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
  }
  return dark;
}

TEST(PrintJPEG, MarksEnabledPeelTabsOnlyOnMediaThatCut) {
  testing::ImageFolder folder;
  Sticker sticker = testing::stickerWithImage(folder.solid("white.png", 20, 20, kWhite),
                                              {testing::cutLayer(CutPath::unitRectangle(), true)});
  const std::unordered_map<Uuid, Sticker> stickers{{sticker.id, sticker}};
  Placement placement = testing::placementOf(sticker, 192, 336, 40 * 96 / 25.4);
  placement.peelTab = PeelTab{};
  const auto tab = PlacementCutResolver::resolvedPeelTab(placement, sticker);
  ASSERT_TRUE(tab);

  const auto darkOn = [&](const Placement& p, const SheetSettings& sheet) {
    return darkPixelsAtTab(decoded(renderSheetJPEG({p}, stickers, sheet, {}, {})), p, *tab);
  };
  EXPECT_GT(darkOn(placement, SheetSettings{}), 20);
  EXPECT_EQ(darkOn(placement, printOnlySheet()), 0);
  Placement disabled = placement;
  disabled.peelTab->enabled = false;
  EXPECT_EQ(darkOn(disabled, SheetSettings{}), 0);
}

TEST(PrintJPEG, FramesAnImageForThePrinter) {
  QImage red(10, 20, QImage::Format_RGB32);
  red.fill(kRed);
  const QImage image = decoded(PrintJobRenderer::padForPrinter(red, 10, 20));
  EXPECT_EQ(image.size(), QSize(26, 48));
  EXPECT_FALSE(PrintJobRenderer::padForPrinter(QImage(), 10, 20));
}

TEST(PrintJPEG, StepsDownTheQualityLadderToFitTheLimit) {
  // Colour noise this large takes about 1.6 MB at the first quality and fits lower down;
  // grey noise over a whole sheet stays above the limit even at the last.
  const QImage fits = testing::ImageFolder::noiseImage(1000, 1000);
  const auto jpeg = PrintJobRenderer::jpegData(fits);
  ASSERT_TRUE(jpeg);
  EXPECT_LE(jpeg->size(), kMaxPrintJPEGBytes);
  EXPECT_GT(jpeg->size(), kMaxPrintJPEGBytes / 2);
  EXPECT_EQ(QImage::fromData(*jpeg, "JPEG").size(), fits.size());

  EXPECT_FALSE(PrintJobRenderer::jpegData(testing::ImageFolder::noiseImage(1216, 2128, true)));
  EXPECT_FALSE(PrintJobRenderer::jpegData(QImage()));
}

}  // namespace
}  // namespace glimra
