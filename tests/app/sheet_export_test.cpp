#include "app/sheet_export.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include "model/sheet_background_path.h"
#include "model/sheet_units.h"
#include "platform/file_io.h"
#include "platform/worker_pool.h"
#include "render/render_test_support.h"
#include "state/state_edit_fixture.h"
#include "support/fake_dialogs.h"
#include "support/file_size_limit.h"
#include "support/stroke_profile.h"
#include "ui/canvas/sheet_preview_png.h"

namespace glimra {
namespace {

using testing::FakeDialogs;

struct ExportFixture : ::testing::Test, testing::StateEditScene {
  FakeDialogs dialogs;
  QTemporaryDir out;
  WorkerPool worker{QStringLiteral("export")};

  void useMedia(MediaType media) {
    SheetSettings settings = state->sheetSettings();
    settings.mediaType = media;
    state->setSheetSettings(settings);
  }

  QStringList written() const { return QDir(out.path()).entryList(QDir::Files, QDir::Name); }

  // The page box the PDF states, as width and height in points.
  static QSizeF mediaBox(const QByteArray& pdf) {
    static const QRegularExpression box(
        QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\])"));
    const auto match = box.match(QString::fromLatin1(pdf));
    if (!match.hasMatch()) return {};
    return {match.captured(1).toDouble(), match.captured(2).toDouble()};
  }
};

// The PNG keeps three pixels per sheet point; the PDF's page is the paper's size in points
// (72 per inch), so it prints at 100 % as large as the sheet.
TEST_F(ExportFixture, PictureAndPageSizesFollowTheMedia) {
  const struct {
    MediaType media;
    QSize pixels;
    QSizeF points;
  } cases[] = {{MediaType::printAndCut, {1152, 2016}, {288, 504}},
               {MediaType::printOnly, {1152, 1728}, {288, 432}}};
  for (const auto& c : cases) {
    useMedia(c.media);
    const QString png = out.filePath("sheet.png");
    const QString pdf = out.filePath("sheet.pdf");
    dialogs.saveAnswers = {png, pdf};
    QCoro::waitFor(exportSheetAsPNG(*state, dialogs, worker));
    QCoro::waitFor(exportSheetAsPDF(*state, dialogs, worker));
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_EQ(QImage(png).size(), c.pixels);
    EXPECT_EQ(mediaBox(readFile(pdf)), c.points);
  }
  ASSERT_EQ(dialogs.savePanels.size(), 4u);
  EXPECT_EQ(dialogs.savePanels[0].title, "Export Sheet as PNG");
  EXPECT_EQ(dialogs.savePanels[0].suggestedName, "Untitled - Sheet");
  EXPECT_EQ(dialogs.savePanels[1].allowedSuffixes, QStringList{"pdf"});
}

TEST_F(ExportFixture, ASelectedStickerIsExportedAsAnyOther) {
  const QString plain = out.filePath("plain.png");
  const QString selected = out.filePath("selected.png");
  dialogs.saveAnswers = {plain, selected};
  QCoro::waitFor(exportSheetAsPNG(*state, dialogs, worker));
  state->setSelection({p1});
  QCoro::waitFor(exportSheetAsPNG(*state, dialogs, worker));
  ASSERT_FALSE(QImage(plain).isNull());
  EXPECT_EQ(QImage(selected), QImage(plain)) << "the selection's thicker cut line was exported";
}

TEST_F(ExportFixture, CancelledPanelsWriteNothing) {
  dialogs.saveAnswers = {std::nullopt, std::nullopt};
  dialogs.openAnswers = {QStringList()};
  QCoro::waitFor(exportSheetAsPNG(*state, dialogs, worker));
  QCoro::waitFor(exportSheetAsPDF(*state, dialogs, worker));
  QCoro::waitFor(exportPrintDebugFiles(*state, dialogs, worker));
  EXPECT_TRUE(written().isEmpty());
  EXPECT_TRUE(dialogs.alerts.empty());
}

TEST_F(ExportFixture, DebugFilesPerMediaReplacedWithoutAQuestion) {
  const struct {
    MediaType media;
    QStringList files;
  } cases[] = {
      {MediaType::printOnly, {"Untitled-cut.svg", "Untitled-print.jpg"}},
      {MediaType::printAndCut,
       {"Untitled-cut.plt", "Untitled-cut.svg", "Untitled-print.jpg", "Untitled-toolpath.svg"}},
      // Again into the same folder: the four files are replaced.
      {MediaType::printAndCut,
       {"Untitled-cut.plt", "Untitled-cut.svg", "Untitled-print.jpg", "Untitled-toolpath.svg"}},
  };
  for (const auto& c : cases) {
    useMedia(c.media);
    dialogs.openAnswers = {QStringList{out.path()}};
    QCoro::waitFor(exportPrintDebugFiles(*state, dialogs, worker));
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_EQ(written(), c.files);
  }
  EXPECT_TRUE(dialogs.openPanels.front().chooseFolders);
  EXPECT_EQ(dialogs.openPanels.front().prompt, "Export");
  EXPECT_TRUE(readFile(out.filePath("Untitled-cut.plt")).contains("KP"));
  EXPECT_TRUE(readFile(out.filePath("Untitled-toolpath.svg")).startsWith("<"));
}

TEST_F(ExportFixture, FailuresShowTheirAlert) {
  // A "folder" that is a file: the JPEG renders but its write fails.
  dialogs.alertAnswers = {AlertAnswer{}, AlertAnswer{}};
  const QString blocker = out.filePath("file");
  writeFileAtomically(blocker, "x");
  dialogs.openAnswers = {QStringList{blocker}};
  QCoro::waitFor(exportPrintDebugFiles(*state, dialogs, worker));
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].message, "Export Failed");
  EXPECT_FALSE(dialogs.alerts[0].informativeText.isEmpty());

  // A sheet beyond what the printer takes does not render, and nothing is written.
  SheetSettings settings = state->sheetSettings();
  settings.mediaType = MediaType::custom;
  settings.customWidthInches = 400;
  state->setSheetSettings(settings);
  dialogs.openAnswers = {QStringList{out.path()}};
  QCoro::waitFor(exportPrintDebugFiles(*state, dialogs, worker));
  ASSERT_EQ(dialogs.alerts.size(), 2u);
  EXPECT_EQ(dialogs.alerts[1].informativeText, "Could not render print debug files.");
  EXPECT_EQ(written(), QStringList{"file"});
}

// A drawing above a picture laid out by `make`, exported as PNG without background or cut
// lines; the image is null when the export fails.
struct ExportedDrawingAbovePicture {
  explicit ExportedDrawingAbovePicture(
      testing::DrawingAbovePicture (*make)(const testing::ImageFolder&))
      : sheet(make(folder)) {
    SheetRenderSnapshot snapshot;
    snapshot.placements = {sheet.top, sheet.bottom};
    snapshot.stickers = {{sheet.drawing.id, sheet.drawing}, {sheet.picture.id, sheet.picture}};
    snapshot.showBackground = false;
    snapshot.showCutPreview = false;
    const QString png = folder.missing("sheet.png").c_str();
    if (!renderSheetPNG(png, snapshot)) image = QImage(png);
  }

  testing::ImageFolder folder;
  testing::DrawingAbovePicture sheet;
  QImage image;
};

// The PNG export draws a drawing from its vectors at the export's three pixels a point: its
// 0.3 mm line, enlarged from 13 to 80 mm, comes out as dark, wide and sharp as the same
// drawing given as a large picture, where stretched from its stated 46 pixels it was a grey
// smudge.
TEST(SheetExport, DrawsADrawingFromItsVectorsAtTheExportResolution) {
  const ExportedDrawingAbovePicture exported(testing::drawingAbovePicture);
  ASSERT_FALSE(exported.image.isNull());
  const QImage& image = exported.image;
  const auto& [drawing, picture, top, bottom] = exported.sheet;
  const auto across = [&](const Placement& placement) {
    const int x = static_cast<int>(placement.position.x * 3);
    const int y = static_cast<int>(placement.position.y * 3);
    return testing::StrokeProfile::across(image, y, x - 60, x + 60);
  };
  const testing::StrokeProfile drawn = across(top);
  const testing::StrokeProfile expected = across(bottom);
  ASSERT_GT(expected.dark, 15) << "the picture's line is some 21 pixels wide";
  testing::expectAsSharpAs(drawn, expected);
}

// The export draws a drawing where its knife runs, as the print does: from the user units of
// its cut (without a view box, in mm) and stretched over a box out of its proportion; a picture
// of its box's proportion fills the box. Each side within 0.1 mm.
TEST(SheetExport, DrawsADrawingWhereItsCutIs) {
  testing::ImageFolder folder;
  const double mm = kSheetPointsPerInch / kMMPerInch;
  const auto [unused, picture, top, bottom] = testing::ellipseAbovePicture(folder);
  Sticker framedPicture = picture;
  framedPicture.cutLayers = {testing::cutLayer(CutPath::unitRectangle())};
  const Sticker drawing = testing::drawingWithItsCut(
      folder.write("drawing.svg", testing::ellipseWithoutViewBox("13mm", "9mm", 23.0315, 15.9449)));
  const Placement square = testing::placementOf(drawing, 192, 150, 60 * mm);
  Placement framed = bottom;
  framed.stickerID = framedPicture.id;

  SheetRenderSnapshot snapshot;
  snapshot.placements = {square, framed};
  snapshot.stickers = {{drawing.id, drawing}, {framedPicture.id, framedPicture}};
  snapshot.showBackground = false;
  snapshot.showCutPreview = false;
  const QString png = folder.missing("sheet.png").c_str();
  ASSERT_FALSE(renderSheetPNG(png, snapshot));
  const QImage image(png);
  for (const Placement& placement : snapshot.placements) {
    SCOPED_TRACE(placement.position.y);
    const QRectF knife =
        testing::knifeOnSheet(snapshot.stickers.at(placement.stickerID), placement);
    const QRectF ink = testing::inkOnSheet(image, knife.adjusted(-20, -20, 20, 20), 3, {0, 0});
    EXPECT_TRUE(testing::sidesWithin(ink, knife, 0.1 * mm));
  }
}

// A PDF's bytes less its time stamps, which differ between two writes of the same page.
QByteArray withoutDates(QByteArray pdf) {
  static const QRegularExpression date(QStringLiteral(R"(/(CreationDate|ModDate)\s*\([^)]*\))"));
  return QString::fromLatin1(pdf).remove(date).toLatin1();
}

// The old way: the sheet drawn straight from the state, on the calling thread.
QImage liveSheetPicture(const AppState& state) {
  return renderSheetImage({state.documentScene(), defaultBackgroundPath(state.defaults())}, 3)
      .convertToFormat(QImage::Format_RGB32);
}

TEST_F(ExportFixture, WorkerExportsDrawTheSheetAsTheStateDoesAndIgnoreLaterEdits) {
  // A hidden placement and a larger one: what the copy must keep or leave out as the state does.
  std::vector<Placement> placements = state->placements();
  placements[0].visible = false;
  placements[2].size = {160, 80};
  state->setPlacements(placements);
  const QImage expected = liveSheetPicture(*state);
  const QString expectedPdf = out.filePath("expected.pdf");
  ASSERT_FALSE(renderSheetPDF(expectedPdf, SheetRenderSnapshot::of(*state)));

  const QString png = out.filePath("sheet.png");
  const QString pdf = out.filePath("sheet.pdf");
  dialogs.saveAnswers = {png, pdf};
  // Started, then the document changes before the worker is done.
  auto pngExport = exportSheetAsPNG(*state, dialogs, worker);
  auto pdfExport = exportSheetAsPDF(*state, dialogs, worker);
  state->setPlacements({});
  state->setLibrary({});
  QCoro::waitFor(std::move(pngExport));
  QCoro::waitFor(std::move(pdfExport));

  EXPECT_TRUE(dialogs.alerts.empty());
  EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), expected);
  EXPECT_NE(liveSheetPicture(*state), expected) << "the edit changed nothing to tell apart";
  EXPECT_EQ(withoutDates(readFile(pdf)), withoutDates(readFile(expectedPdf)));
}

TEST_F(ExportFixture, DebugFilesAreWrittenAllOrNoneOnAFullDisk) {
  useMedia(MediaType::printAndCut);
  dialogs.openAnswers = {QStringList{out.path()}};
  QCoro::waitFor(exportPrintDebugFiles(*state, dialogs, worker));
  ASSERT_EQ(written().size(), 4);
  std::vector<rlim_t> sizes;
  for (const QString& name : written()) sizes.push_back(QFileInfo(out.filePath(name)).size());

  // Two files of the set were there before; each limit lets a different file fail first.
  QTemporaryDir folder;
  const QString oldPrint = folder.filePath("Untitled-print.jpg");
  const QString oldPlt = folder.filePath("Untitled-cut.plt");
  writeFileAtomically(oldPrint, "an old print");
  writeFileAtomically(oldPlt, "an old cut");
  for (const rlim_t size : sizes) {
    SCOPED_TRACE(size);
    dialogs.openAnswers = {QStringList{folder.path()}};
    dialogs.alertAnswers = {AlertAnswer{}};
    {
      const testing::FileSizeLimit full(size - 1);
      QCoro::waitFor(exportPrintDebugFiles(*state, dialogs, worker));
    }
    ASSERT_FALSE(dialogs.alerts.empty());
    EXPECT_EQ(dialogs.alerts.back().message, "Export Failed");
    dialogs.alerts.clear();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"Untitled-cut.plt", "Untitled-print.jpg"}));
    EXPECT_EQ(readFile(oldPrint), "an old print");
    EXPECT_EQ(readFile(oldPlt), "an old cut");
  }
}

}  // namespace
}  // namespace glimra
