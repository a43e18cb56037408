/*
 * Renders sheets to PNG, decodes the bytes and probes single pixels, to pin down what a sheet
 * preview shows. Most tests change the fixture's plain values and call `render()`, which builds a
 * fresh scene each time, so a change to `settings`, `placements` or a switch counts from the next
 * call. At the default maximum of 1000 these sheets are not scaled, so sheet points serve directly
 * as pixel positions. The path rule for backgrounds is also checked without drawing, and the last
 * test takes the longer way: an `AppState` gets the same values, writes a document, and the
 * preview is read back from that file.
 */
#include "ui/canvas/sheet_preview_png.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTransform>
#include <algorithm>

#include "geometry/placement_cut_resolver.h"
#include "model/session_document.h"
#include "model/sheet_background_path.h"
#include "model/sticker_group.h"
#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "sheet_fixture.h"
#include "state/app_state.h"
#include "ui/canvas/peel_tab_icon_overlay.h"

namespace glimra {
namespace {

using testing::cutLayer;

using testing::SheetFixture;

// `QColor` equality includes alpha, so a match with this also demands that the paper is opaque.
const QColor kPaper(255, 255, 255);

// An `expected` of nullopt means that the renderer has to return no PNG at all, which differs from
// returning an empty image.
struct PreviewSizeCase {
  const char* name;
  MediaType media;
  Size customInches;
  int maxDimension;
  std::optional<QSize> expected;
};

// A sheet has 96 points to the inch, so 4 x 7 inches is 384 x 672 points. Fitting the longer side
// into 512 gives a width of 384 x 512 / 672 = 292.57, rounded to 293; the 4 x 6 sheet gives 384 x
// 512 / 576 = 341.33, so 341. The 4 x 4 sheet is already smaller than 512 and stays at 384 x 384.
// A side of zero or less, or a maximum of zero, gives no preview.
TEST_F(SheetFixture, PreviewKeepsTheSheetsShapeWithinTheMaximumAndNeverEnlarges) {
  const PreviewSizeCase cases[] = {
      {"4 x 7 print and cut", MediaType::printAndCut, {4, 7}, 512, QSize(293, 512)},
      {"4 x 6 print only", MediaType::printOnly, {4, 7}, 512, QSize(341, 512)},
      {"4 x 4 custom", MediaType::custom, {4, 4}, 512, QSize(384, 384)},
      {"wide custom", MediaType::custom, {8, 2}, 512, QSize(512, 128)},
      {"custom without area", MediaType::custom, {0, 4}, 512, std::nullopt},
      {"negative custom", MediaType::custom, {4, -1}, 512, std::nullopt},
      {"no room at all", MediaType::printAndCut, {4, 7}, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setMedia(c.media, true, c.customInches);
    const auto png = renderSheetPreviewPNG({scene(), userBackground}, c.maxDimension);
    // Both sides have to agree before the loop goes on, because `png` and `c.expected` are
    // dereferenced below without another check.
    ASSERT_EQ(png.has_value(), c.expected.has_value());
    if (!png) continue;
    const QImage image = QImage::fromData(*png, "PNG");
    EXPECT_EQ(image.size(), *c.expected);
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), kPaper)
        << "an empty sheet is bare paper";
  }
}

// One sticker of each kind the preview has to tell apart, on the top 384 x 384 points of
// the sheet, so every media renders them at the same pixels.
struct PreviewContentFixture : SheetFixture {
  // `SetUp` fills these ids, and the tests use them to edit one placement or to find it again. The
  // centres lie far enough apart that no sticker covers another one's centre, so each probe sees
  // one sticker or the paper.
  Uuid kiss, peeled, hidden, missing;
  const Point kissCentre{100, 100};
  const Point peeledCentre{280, 110};
  const Point hiddenCentre{100, 300};
  const Point missingCentre{280, 300};

  void SetUp() override {
    // A grey sticker whose kiss cut is an inner square: its left side is the line x = 70.
    const Uuid grey = addSticker(writeImage("grey.png", QColor(200, 200, 200)),
                                 {cutLayer(square(0.25, 0.75), false)});
    // The sticker spans x 40 to 160, so its cut's left side at 0.25 of the width is 40 + 0.25 x
    // 120 = 70.
    kiss = place(grey, kissCentre, {120, 120});

    const Uuid blue = addSticker(writeImage("blue.png", QColor(40, 90, 220)),
                                 {cutLayer(CutPath::unitRectangle(), true)});
    peeled = place(blue, peeledCentre, {150, 150});
    // The tab belongs to the placement and not to the sticker, so tests can set and clear it
    // without touching the library.
    editPlacement(peeled, [](Placement& p) { p.peelTab = PeelTab{}; });

    const Uuid red = addSticker(writeImage("red.png", QColor(230, 20, 20)),
                                {cutLayer(CutPath::unitRectangle(), false)});
    hidden = place(red, hiddenCentre, {100, 100});
    editPlacement(hidden, [](Placement& p) { p.visible = false; });

    // The file is written first and removed after placing, so the sticker and its placement stay
    // complete and the loading of the picture is the one thing that fails.
    const std::string gone = writeImage("gone.png", QColor(20, 160, 40));
    missing = place(addSticker(gone, {cutLayer(CutPath::unitRectangle(), false)}), missingCentre,
                    {100, 100});
    QFile::remove(QString::fromStdString(gone));
  }

  // Truncates to whole pixels. This works for images rendered at one pixel per point; a scaled
  // preview needs its positions converted first.
  static QColor at(const QImage& image, Point p) {
    return image.pixelColor(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  // How many pixels of `area` differ between two renderings.
  static int differingPixels(const QImage& a, const QImage& b, const QRect& area) {
    // Clipping to both images keeps `pixel` within its valid range. A null image has an empty
    // rectangle, so a comparison with one counts 0, the same as two equal images.
    const QRect inside = area & a.rect() & b.rect();
    int count = 0;
    // `bottom()` and `right()` of a `QRect` name the last row and column inside it, hence the
    // inclusive comparisons.
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
      for (int x = inside.left(); x <= inside.right(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    }
    return count;
  }

  // The pixels the peel icon of the peeled placement may cover.
  QRect peelIconArea() const {
    const Placement& p = placement(peeled);
    // Resolving needs the tab to be set on the placement, so the area has to be taken before a
    // test clears it. Without a tab the result is an empty rectangle.
    const auto tab = PlacementCutResolver::resolvedPeelTab(p, stickers.at(p.stickerID));
    if (!tab) return {};
    const auto icon = PeelTabIconGeometry::of(*tab, p, 1);
    // `QTransform` applies the call made last to the points first: the icon's rectangle is turned
    // about the origin and then moved to its centre. Swapping the two calls would swing the centre
    // around the sheet's corner. `toAlignedRect` rounds outwards, so partly covered edge pixels
    // are included.
    QTransform turn;
    turn.translate(icon.centre.x(), icon.centre.y());
    turn.rotateRadians(icon.angle);
    return turn.mapRect(icon.rect).toAlignedRect();
  }
};

TEST_F(PreviewContentFixture, HiddenAndUnloadablePlacementsAreLeftOutAndTheRestIsDrawn) {
  // Without cut lines the probed colours can come from nothing but artwork and paper.
  showCutPreview = false;
  const QImage image = render();
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(at(image, kissCentre), QColor(200, 200, 200));
  EXPECT_EQ(at(image, peeledCentre), QColor(40, 90, 220));
  EXPECT_EQ(at(image, hiddenCentre), kPaper) << "hidden placements are not drawn";
  EXPECT_EQ(at(image, missingCentre), kPaper) << "a deleted sticker file leaves a gap";

  // A placement whose sticker left the library is skipped the same way.
  editPlacement(kiss, [](Placement& p) { p.stickerID = Uuid::random(); });
  const QImage without = render();
  EXPECT_EQ(at(without, kissCentre), kPaper);
  EXPECT_EQ(at(without, peeledCentre), QColor(40, 90, 220));
}

// Each medium is rendered with and without the tab, and the two images are compared inside the
// icon's area, so the test does not depend on the icon's colours. One area serves all media
// because the placement keeps its sheet position whatever the sheet's height. The print-only row
// passes true for `customSupportsCut` to show that this flag does not make other media cut.
TEST_F(PreviewContentFixture, PeelTabIconsAppearOnlyOnMediaThatCuts) {
  const QRect area = peelIconArea();
  ASSERT_FALSE(area.isEmpty()) << "the peeled sticker has a tab";
  showCutPreview = false;  // the icons only, no cut lines over them

  struct Media {
    const char* name;
    MediaType type;
    bool customSupportsCut;
    bool cuts;
  };
  const Media media[] = {
      {"print and cut", MediaType::printAndCut, true, true},
      {"print only", MediaType::printOnly, true, false},
      {"custom that cuts", MediaType::custom, true, true},
      {"custom that does not cut", MediaType::custom, false, false},
  };
  for (const auto& m : media) {
    SCOPED_TRACE(m.name);
    setMedia(m.type, m.customSupportsCut);
    // The round before ended with the tab cleared, so it has to be set again here.
    editPlacement(peeled, [](Placement& p) { p.peelTab = PeelTab{}; });
    const QImage withTab = render();
    editPlacement(peeled, [](Placement& p) { p.peelTab.reset(); });
    const QImage withoutTab = render();
    // A null image would count 0 differing pixels and so look like a correct result for media that
    // does not cut.
    ASSERT_FALSE(withTab.isNull());
    EXPECT_EQ(differingPixels(withTab, withoutTab, area) > 0, m.cuts);
  }

  // A hidden placement shows no icon either.
  setMedia(MediaType::printAndCut);
  // The loop left the placement without a tab, so the tab is set again along with hiding it;
  // otherwise the two renderings would be equal for the wrong reason.
  editPlacement(peeled, [](Placement& p) {
    p.visible = false;
    p.peelTab = PeelTab{};
  });
  const QImage hiddenWithTab = render();
  editPlacement(peeled, [](Placement& p) { p.peelTab.reset(); });
  EXPECT_EQ(differingPixels(hiddenWithTab, render(), area), 0);
}

TEST_F(PreviewContentFixture, CutLinesOnlyWithTheCutPreviewOnMediaThatCuts) {
  // The kiss line x = 70 runs through pixels 69 and 70, each covered for 0.6 of its width.
  const auto lineGreen = [&](const QImage& image) {
    // Takes the lower green of the two pixels that share the line. The artwork has green 200, and
    // an opaque line without any green covering 0.6 of a pixel would leave 200 x 0.4 = 80, so the
    // limit of 150 leaves room for a translucent line. Row 100 crosses the middle of the cut's
    // side, away from its corners.
    return std::min(image.pixelColor(69, 100).green(), image.pixelColor(70, 100).green());
  };

  showCutPreview = true;
  const QImage shown = render();
  EXPECT_LT(lineGreen(shown), 150) << "magenta over the grey artwork";
  // In the grey artwork red equals green, so red above green shows a tint and not merely a darker
  // grey.
  EXPECT_GT(shown.pixelColor(69, 100).red(), shown.pixelColor(69, 100).green());

  showCutPreview = false;
  EXPECT_EQ(lineGreen(render()), 200);

  showCutPreview = true;
  setMedia(MediaType::printOnly);
  EXPECT_EQ(lineGreen(render()), 200) << "print-only media never shows cuts";
  setMedia(MediaType::custom, false);
  EXPECT_EQ(lineGreen(render()), 200);
}

// Paper is 255 in red and the image has none, so 0.85 coverage leaves 255 x 0.15 = 38.25, while
// blue stays 255 in both. The 10 x 20 image is narrower in shape than the 384 x 576 sheet: fitted
// inside and centred it would be 288 wide and leave 48 points of paper at each side, so blue at
// (2, 2) shows that it covers the sheet.
TEST_F(SheetFixture, BackgroundImageFollowsTheSwitchAndThePathRule) {
  setMedia(MediaType::printOnly);
  const std::string blue = writeImage("background.png", QColor(0, 0, 255), {10, 20});
  settings.backgroundOverridePath = blue;
  settings.backgroundColorHex = "#FF0000";  // shown on the canvas only, never in previews

  const QImage shown = render();
  const QColor corner = shown.pixelColor(2, 2);
  EXPECT_NEAR(corner.red(), 38, 2) << "the image at 0.85 over the paper";
  EXPECT_EQ(corner.blue(), 255);

  showBackground = false;
  EXPECT_EQ(render().pixelColor(2, 2), kPaper);

  showBackground = true;
  settings.backgroundOverridePath = folder.filePath("absent.png").toStdString();
  EXPECT_EQ(render().pixelColor(2, 2), kPaper) << "a missing file leaves the paper";
}

TEST_F(SheetFixture, BackgroundPathIsTheUsableOverrideThenTheUsersDefault) {
  const std::string image = writeImage("override.png", QColor(0, 0, 255));
  const std::string notAnImage = folder.filePath("notes.png").toStdString();
  QFile text(QString::fromStdString(notAnImage));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not an image");
  // Closing flushes the text to disk, so the cases below find the contents and not a file still
  // being written.
  text.close();

  struct Case {
    const char* name;
    std::optional<std::string> override;
    bool usesGlobalDefault;
    std::string userDefault;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"override wins", image, true, "/d.png", image},
      {"override wins without the default", image, false, "", image},
      {"empty override falls to the default", "", true, "/d.png", "/d.png"},
      {"absent override falls to the default", std::nullopt, true, "/d.png", "/d.png"},
      {"an override that is no image is ignored", notAnImage, true, "/d.png", "/d.png"},
      {"a missing override is ignored", "/nowhere/x.png", false, "", std::nullopt},
      {"sheet ignores the default", std::nullopt, false, "/d.png", std::nullopt},
      {"no default set", "", true, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SheetSettings sheet;
    sheet.backgroundOverridePath = c.override;
    sheet.backgroundUsesGlobalDefault = c.usesGlobalDefault;
    EXPECT_EQ(sheetBackgroundImagePath(sheet, c.userDefault), c.expected);
  }
}

// The sheet settings carry no override here, so the blue can come from the stored default alone.
// Red below 60 allows for the 38 that the paper adds through the image.
TEST_F(SheetFixture, UsersDefaultBackgroundIsReadFromTheirDefaults) {
  setMedia(MediaType::printOnly);
  UserDefaults defaults{folder.filePath("defaults.json")};
  defaults.setText("defaultBackgroundPath", writeImage("default.png", QColor(0, 0, 255)));
  userBackground = defaultBackgroundPath(defaults);
  EXPECT_EQ(render().pixelColor(2, 2).blue(), 255);
  EXPECT_LT(render().pixelColor(2, 2).red(), 60);
}

}  // namespace
}  // namespace glimra

namespace glimra {
namespace {

// The state's own scene is what its saved preview shows: its placements and its library.
TEST_F(SheetFixture, SavedDocumentCarriesThePreviewOfItsSheet) {
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  AppState state{AppState::Services{nullptr, &defaults, &knownPrinters}};
  const Uuid red = addSticker(writeImage("red.png", QColor(230, 20, 20)), {});
  StickerGroup group{Uuid::random(), "Local"};
  // The library gets a copy of the sticker under the same id, which is how the placement made
  // below finds it in the state's scene.
  group.stickers.push_back(stickers.at(red));
  state.setLibrary({group});
  place(red, {100, 100}, {100, 100});
  state.setPlacements(placements);
  // The outer call renders at once, and the function it returns merely hands over the finished
  // bytes. It holds no reference to the state, so it shows the sheet as it was at the outer call,
  // however late it runs.
  state.sheetPreviewRenderer = [](const AppState& of, int maxDimension) {
    return [png = renderSheetPreviewPNG({of.sheetScene(), defaultBackgroundPath(of.defaults())},
                                        maxDimension)] { return png; };
  };
  const QString path = folder.filePath("layout.glimra");
  ASSERT_TRUE(state.writeDocument(path));

  const QImage preview = QImage::fromData(SessionDocument::read(path).previewPNGData, "PNG");
  // The 4 x 7 sheet of 384 x 672 points at a maximum of 512. The centre at 100 points then falls
  // on 100 x 512 / 672 = 76.19, so pixel 76.
  EXPECT_EQ(preview.size(), QSize(293, 512));
  // 512 pixels for the sheet's 672 points put the placement's centre at (76, 76).
  EXPECT_EQ(preview.pixelColor(76, 76), QColor(230, 20, 20));
}

}  // namespace
}  // namespace glimra
