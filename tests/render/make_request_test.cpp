/*
 * Checks what is sent to the printer for a sheet: the settings, the placements, the rendered JPEG
 * and the cut SVG, the last two as base64. The request lists and renders by different rules, so a
 * placement can be listed without being drawn, or cut without being listed. The JPEG and the cut
 * SVG go together: if no JPEG can be made, the cut lines are withheld as well. Limits on sheet
 * size, numbers and copies are tried through each function that leads to printing, since these can
 * be called separately.
 */
#include "render/make_request.h"

#include <gtest/gtest.h>

#include "platform/base64.h"
#include "render/cut_margin_check.h"
#include "render/cut_svg.h"
#include "render/print_jpeg.h"
#include "render/print_limits.h"
#include "render/render_test_support.h"

namespace glimra {
namespace {

using PrintJobRenderer::makeRequest;
using PrintJobRenderer::printJobSettings;

TEST(PrintJobRequest, CarriesTheSheetSettingsAsThePrinterTakesThem) {
  SheetSettings sheet;
  sheet.knifePressure = 42.9;
  sheet.perfCut.knifePressure = -3.7;
  sheet.perfCut.dashLengthMM = 4.5;
  sheet.perfCut.dashSpacingMM = 0.8;
  sheet.sheetCopies = 0;
  // Pressures lose their fraction towards zero, so 42.9 becomes 42 and -3.7 becomes -3, not -4.
  // Zero copies are raised to one.
  EXPECT_EQ(printJobSettings(sheet), (PrintJobSettings{177.8, 42, -3, 4.5, 0.8, false, 1}));

  // Copies are held to 1...99. The custom height and the custom cut switch count for custom media
  // alone: the print-only row keeps its 6 inches, 152.4 mm, despite a height of 7, and stays
  // print-only although the switch is on.
  const struct {
    MediaType media;
    double customHeight;
    bool customCuts;
    std::int64_t copies;
    double heightMM;
    bool printOnly;
    std::int64_t expectedCopies;
  } cases[] = {
      {MediaType::printAndCut, 7, true, 150, 177.8, false, 99},
      {MediaType::printOnly, 7, true, 5, 152.4, true, 5},
      {MediaType::custom, 8, true, 99, 8 * 25.4, false, 99},
      {MediaType::custom, 8, false, -4, 8 * 25.4, true, 1},
  };
  for (const auto& c : cases) {
    SheetSettings settings;
    settings.mediaType = c.media;
    settings.customHeightInches = c.customHeight;
    settings.customSupportsCut = c.customCuts;
    settings.sheetCopies = c.copies;
    const PrintJobSettings job = printJobSettings(settings);
    EXPECT_DOUBLE_EQ(job.sheetHeightMM, c.heightMM);
    EXPECT_EQ(job.printOnly, c.printOnly);
    EXPECT_EQ(job.sheetCopies, c.expectedCopies);
  }
}

struct RequestFixture {
  // Declared first because members are initialised in order and the photo's initialiser already
  // saves a file into this folder.
  testing::ImageFolder folder;
  Sticker photo = testing::stickerWithImage(folder.solid("red.png", 30, 30, Qt::red),
                                            {testing::cutLayer(CutPath::unitRectangle())});
  Sticker noImage = testing::stickerWithImage({}, {testing::cutLayer(CutPath::unitRectangle())});
  std::unordered_map<Uuid, Sticker> stickers;

  RequestFixture() {
    // This must come before the map is filled: the map holds copies of the stickers, so later
    // changes to the members would not reach it.
    noImage.fileURL.reset();
    stickers = {{photo.id, photo}, {noImage.id, noImage}};
  }
};

TEST(PrintJobRequest, ListsPlacementsWithAnImageAndRendersTheVisibleOnes) {
  const RequestFixture fixture;
  const Placement shown = testing::placementOf(fixture.photo, 192, 336, 96);
  Placement hidden = testing::placementOf(fixture.photo, 100, 100, 96);
  hidden.visible = false;
  hidden.position = {-5000, 0};  // off the sheet: neither drawn nor cut
  const Placement imageless = testing::placementOf(fixture.noImage, 150, 150, 50);
  Placement orphan = shown;
  orphan.stickerID = Uuid::random();

  const PrintJobRequest request =
      makeRequest({shown, hidden, imageless, orphan}, SheetSettings{}, {}, {}, fixture.stickers);
  // The list asks for a known sticker with an image and disregards visibility. The hidden
  // placement therefore stays, while the one without an image and the one without a sticker drop
  // out.
  EXPECT_EQ(request.placements, (std::vector<Placement>{shown, hidden}));

  // The cut SVG is the one of the visible placements, including the one without an image.
  ASSERT_TRUE(request.cutSVGBase64);
  EXPECT_EQ(
      base64Decode(*request.cutSVGBase64),
      PrintJobRenderer::cutSVG({shown, imageless, orphan}, fixture.stickers, SheetSettings{}));
  ASSERT_TRUE(request.renderedJPGBase64);
  const auto jpeg = base64Decode(*request.renderedJPGBase64);
  ASSERT_TRUE(jpeg);
  const QImage image = QImage::fromData(*jpeg, "JPEG");
  // The sheet is 384 x 672 units at 3.125 pixels each, 1200 x 2100, with 8 more pixels at either
  // side and 14 at top and bottom. The same offsets are added below to hit the middle of the red
  // sticker.
  EXPECT_EQ(image.size(), QSize(1216, 2128));
  EXPECT_TRUE(testing::near(image.pixel(192 * 3.125 + 8, 336 * 3.125 + 14), Qt::red, 24));
}

TEST(PrintJobRequest, WithoutAJPEGCarriesNoCutSVGEither) {
  const RequestFixture fixture;
  // Black-and-white noise over the whole sheet keeps every JPEG quality above the limit.
  const std::string noise =
      fixture.folder.save("noise.png", testing::ImageFolder::noiseImage(1200, 2100, true));
  SheetSettings sheet;
  const Placement shown = testing::placementOf(fixture.photo, 192, 336, 96);
  Sticker cover = testing::stickerWithImage(noise);
  auto stickers = fixture.stickers;
  stickers[cover.id] = cover;
  Placement whole = testing::placementOf(cover, 192, 336, 0);
  // The default sheet in units, 4 * 96 by 7 * 96. Centred at (192, 336), the noise covers all of
  // it.
  whole.size = {384, 672};

  const PrintJobRequest request = makeRequest({whole, shown}, sheet, {}, {}, stickers);
  // The placements are still listed in full, so the missing JPEG is the sign that the rendering
  // failed.
  EXPECT_EQ(request.placements.size(), 2u);
  EXPECT_FALSE(request.renderedJPGBase64);
  EXPECT_FALSE(request.cutSVGBase64);
}

TEST(PrintLimits, RefuseHugeSheetsAndRepeatsBeforeAnythingIsDrawn) {
  const RequestFixture fixture;
  const Placement one = testing::placementOf(fixture.photo, 192, 336, 96);
  const auto withQuantity = [&](std::int64_t quantity) {
    Placement placement = one;
    placement.quantity = quantity;
    return placement;
  };
  const auto custom = [](double width, double height) {
    SheetSettings sheet;
    sheet.mediaType = MediaType::custom;
    sheet.customWidthInches = width;
    sheet.customHeightInches = height;
    return sheet;
  };
  Placement notANumber = one;
  notANumber.position.x = std::numeric_limits<double>::quiet_NaN();
  Placement endless = one;
  endless.size.height = std::numeric_limits<double>::infinity();

  const std::string tooLarge =
      "The sheet is too large to print: a sheet can be at most 48 inches on a side.";
  const std::string badNumber =
      "A sticker on the sheet has a position or size that is not a number.";
  // The allowed rows sit right on the limits, 999 copies and 48 inches. The rows that are not a
  // number matter because every ordering comparison with NaN is false: a plain "greater than 48"
  // test would let such a sheet pass.
  const struct {
    SheetSettings sheet;
    Placement placement;
    std::optional<std::string> problem;
  } cases[] = {
      {SheetSettings{}, withQuantity(999), std::nullopt},
      {custom(48, 48), one, std::nullopt},
      {SheetSettings{}, withQuantity(1000),
       "A sticker is placed 1000 times over itself: a sheet can print a placement at most 999 "
       "times."},
      {custom(48.01, 7), one, tooLarge},
      {custom(4, 1e9), one, tooLarge},
      {custom(std::numeric_limits<double>::quiet_NaN(), 7), one, tooLarge},
      {SheetSettings{}, notANumber, badNumber},
      {SheetSettings{}, endless, badNumber},
  };
  for (const auto& c : cases) {
    // The row's placement is visible, so all the functions below see the same problem.
    EXPECT_EQ(PrintJobRenderer::printLimitsProblem({c.placement}, c.sheet), c.problem);
    if (!c.problem) continue;
    // Each way to the printer refuses it, the job check with the message.
    EXPECT_EQ(PrintJobRenderer::validateCutMargins({c.placement}, c.sheet, fixture.stickers),
              c.problem);
    EXPECT_FALSE(
        PrintJobRenderer::renderSheetJPEG({c.placement}, fixture.stickers, c.sheet, {}, {}));
    EXPECT_FALSE(PrintJobRenderer::cutSVG({c.placement}, fixture.stickers, c.sheet));
    const PrintJobRequest request = makeRequest({c.placement}, c.sheet, {}, {}, fixture.stickers);
    EXPECT_FALSE(request.renderedJPGBase64);
    EXPECT_FALSE(request.cutSVGBase64);
  }
  // The copies of all placements together are bounded as well.
  const std::vector<Placement> crowded(102, withQuantity(990));
  // 102 * 990 = 100980 copies exceed 100000, while the 101 placements tried next make 99990. A
  // quantity of 990 keeps clear of the limit of 999 for a single placement, so the total is what
  // gets refused.
  EXPECT_EQ(PrintJobRenderer::printLimitsProblem(crowded, SheetSettings{}),
            "The sheet holds more than 100000 stickers counting their copies, more than can be "
            "printed at once.");
  EXPECT_EQ(PrintJobRenderer::printLimitsProblem({crowded.begin(), crowded.begin() + 101},
                                                 SheetSettings{}),
            std::nullopt);
  // Hidden placements are not printed, so they are not held against the sheet.
  Placement hidden = withQuantity(5000);
  // 5000 would break the limit for one placement if it were counted.
  hidden.visible = false;
  EXPECT_EQ(PrintJobRenderer::validateCutMargins({hidden}, SheetSettings{}, fixture.stickers),
            std::nullopt);
}

}  // namespace
}  // namespace glimra
