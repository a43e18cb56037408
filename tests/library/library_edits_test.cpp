/*
 * Checks what edits made through the library manager do to the library, the placements, the undo
 * history, the dirty flags and the files on disk. A test sets up stickers and placements in the
 * fixture's state, calls the manager, and either runs an asynchronous edit to its end with
 * `finish` or begins it with `start` while its worker is blocked. Blocking lets a test change the
 * sticker, the sheet or the document midway and see where the edit lands. Tests that undo a step
 * let the event loop run first.
 */
#include <QBuffer>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>

#include "geometry/auto_tracer.h"
#include "library_manager_fixture.h"
#include "model/sticker_packages_folder.h"
#include "platform/app_pools.h"
#include "platform/undo_manager.h"
#include "render/render_test_support.h"
#include "state/clip_image_copies.h"
#include "state/document_assets.h"
#include "support/event_wait.h"
#include "support/held_workers.h"

namespace glimra::testing {
namespace {

// The id is new on each call, so stickers of the same name stay distinct. There is no image: tests
// that edit one must set `fileURL` themselves.
Sticker sticker(const std::string& name) {
  Sticker value;
  value.id = Uuid::random();
  value.name = name;
  return value;
}

StickerGroup group(const std::string& name, std::vector<Sticker> stickers) {
  return StickerGroup{Uuid::random(), name, StickerGroup::Kind::local, std::move(stickers)};
}

// Gives each placement an id of its own, so that two placements of one sticker can be told apart
// in the selection and after a removal.
Placement placementOf(const Uuid& stickerID, Size size = {100, 50}) {
  Placement placement;
  placement.id = Uuid::random();
  placement.stickerID = stickerID;
  placement.position = {200, 200};
  placement.size = size;
  return placement;
}

// The name is plain "Cut", which lets the retrace test tell a kept layer from a new one, named
// "Cut 1".
StickerCutLayer layer(StickerCutLayer::Kind kind, CutPath path) {
  StickerCutLayer value;
  value.id = Uuid::random();
  value.name = "Cut";
  value.kind = kind;
  value.path = std::move(path);
  return value;
}

using EditsFixture = LibraryFixture;

enum class Edit { removeBackground, fillBackground, retrace };

// An edit of a library sticker started with its worker held at the moment the work would
// begin, so that it is on its way until it is let land.
class HeldEdit {
 public:
  // The block must be in place before the edit starts, or the edit could be over before the test
  // looks at it. Each kind of edit is blocked where its work is done: the subject pool, the pool
  // for waited work, or the shared tracer.
  HeldEdit(LibraryManager& manager, AppState& state, Edit edit, const Sticker& sticker) {
    switch (edit) {
      case Edit::removeBackground:
        workers_ = std::make_unique<HeldWorkers>(subjectPool());
        editing_ = start(manager.removeBackground(sticker.id, nullptr));
        break;
      case Edit::fillBackground:
        workers_ = std::make_unique<HeldWorkers>(waitedWorkPool());
        editing_ = start(manager.fillBackground(sticker.id, Qt::yellow, std::nullopt, nullptr));
        break;
      case Edit::retrace:
        // A job that only waits on the semaphore goes to the shared tracer first, so the retrace
        // started next has to wait behind it.
        tracer_ = start(AutoTracer::shared().run([this] { tracerHeld_.acquire(); }));
        // Dereferences `fileURL`, so a sticker handed over for a retrace must have an image.
        editing_ =
            start(manager.retraceCutPath(QString::fromStdString(*sticker.fileURL), sticker, state));
        break;
    }
  }
  // Landing here means that no edit is left running when a test returns early, and that the
  // tracer's job has been released before the semaphore it waits on is destroyed.
  ~HeldEdit() { land(); }
  // The tracer's job captures `this`, so the object must stay where it was built; holders have to
  // construct it in place.
  HeldEdit(const HeldEdit&) = delete;
  HeldEdit& operator=(const HeldEdit&) = delete;

  // Lets the edit go on and waits until it has ended.
  void land() {
    // May be called more than once: resetting an empty pointer does nothing, the semaphore is
    // released only the first time, and the wait ends at once if the edit has already finished.
    workers_.reset();
    if (tracer_ && !std::exchange(tracerReleased_, true)) tracerHeld_.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return editing_->finished; }, kEventWaitCapMs));
  }

 private:
  std::unique_ptr<HeldWorkers> workers_;
  QSemaphore tracerHeld_;
  // Remembers that the tracer was let go, so that an explicit `land` followed by the destructor
  // releases the semaphore once.
  bool tracerReleased_ = false;
  std::shared_ptr<Outcome<void>> tracer_;
  std::shared_ptr<Outcome<void>> editing_;
};

// The text of the question when no edit is on its way; tests append the sentence about running
// edits to it.
const QString kChangesLost = QStringLiteral("Your changes will be lost if you don't save them.");

TEST_F(EditsFixture, RenamesTrimUndoAndRedo) {
  state->setLibrary({group("Pets", {sticker("cat")})});
  const Uuid id = state->library()[0].stickers[0].id;
  UndoManager undo;
  state->setPlacements({placementOf(id)});
  state->setDocumentModified(false);

  // The first name is nothing but white space and the second trims to the present "cat", so
  // neither leaves an undo step or marks the library dirty.
  manager->renameSticker(id, "  \n ", &undo);
  manager->renameSticker(id, "cat ", &undo);
  EXPECT_FALSE(undo.canUndo()) << "blank and unchanged names change nothing";
  EXPECT_FALSE(manager->isDirty());

  manager->renameSticker(id, "  Tom\n", &undo);
  EXPECT_EQ(stickerNames(0), (std::vector<std::string>{"Tom"}));
  EXPECT_TRUE(manager->isDirty());
  EXPECT_FALSE(state->documentModified()) << "renaming a placed sticker is no document change";
  QCoreApplication::processEvents();
  EXPECT_EQ(undo.undoActionName(), "Rename");
  undo.undo();
  EXPECT_EQ(stickerNames(0), (std::vector<std::string>{"cat"}));
  undo.redo();
  EXPECT_EQ(stickerNames(0), (std::vector<std::string>{"Tom"}));

  manager->renameGroup(state->library()[0].id, "Animals", &undo);
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"Animals"}));
  // Empties the library behind the undo history, so the step for the group's rename refers to an
  // id that can no longer be found.
  state->setLibrary({});
  QCoreApplication::processEvents();
  undo.undo();  // the group is gone: nothing happens
  EXPECT_TRUE(state->library().empty());
}

TEST_F(EditsFixture, GroupMovesFollowTheirDestinationAndUndoKeepsNewGroupsLast) {
  struct Case {
    int moved;
    long long to;
    std::string expected;
  };
  // `to` is a gap counted before the group is taken out. Moving A (0) to gap 3 of ABCD puts it
  // before D, giving BCAD. For B (1), gaps 1 and 2 are its own two sides, so nothing changes.
  // Values out of range go to the nearest end: 99 gives ACDB and -5 gives CABD.
  for (const Case& c : {Case{0, 3, "BCAD"}, Case{3, 0, "DABC"}, Case{1, 99, "ACDB"},
                        Case{1, 1, "ABCD"}, Case{1, 2, "ABCD"}, Case{2, -5, "CABD"}}) {
    state->setLibrary({group("A", {}), group("B", {}), group("C", {}), group("D", {})});
    manager->reorderGroups(state->library()[static_cast<std::size_t>(c.moved)].id, c.to, nullptr);
    std::string order;
    for (const auto& name : groupNames()) order += name;
    EXPECT_EQ(order, c.expected) << c.moved << " to " << c.to;
  }

  UndoManager undo;
  state->setLibrary({group("A", {}), group("B", {}), group("C", {})});
  manager->reorderGroups(state->library()[0].id, 3, &undo);
  // N joins after the move from ABC to BCA. Undo must restore the old order without dropping N,
  // which the step does not know, so it goes last: ABCN, then BCAN on redo.
  state->updateLibrary([](auto& library) { library.push_back(group("N", {})); });
  QCoreApplication::processEvents();
  undo.undo();
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"A", "B", "C", "N"}));
  undo.redo();
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"B", "C", "A", "N"}));
}

TEST_F(EditsFixture, MovingAndRemovingStickersTakeTheirPlacementsAlong) {
  const Sticker cat = sticker("cat");
  const Sticker dog = sticker("dog");
  state->setLibrary(
      {group("Empty", {}), group("Pets", {cat, dog}), group("Solo", {sticker("owl")})});
  const Uuid pets = state->library()[1].id;
  // Owl is the only sticker of Solo, so the move empties that group and removes it. The group
  // named Empty had no sticker before the move and stays until a sticker is removed below.
  manager->moveSticker(state->library()[2].stickers[0].id, pets);
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"Empty", "Pets"}))
      << "the last sticker's group goes";
  EXPECT_EQ(stickerNames(1), (std::vector<std::string>{"cat", "dog", "owl"}));

  const Placement a = placementOf(cat.id);
  const Placement b = placementOf(cat.id);
  const Placement other = placementOf(dog.id);
  // The two placements of cat stand on either side of dog's, so the removal has to find both and
  // leave the one between them in place.
  state->setPlacements({a, other, b});
  state->setSelection({a.id, other.id});
  state->setSelectedLibraryStickerID(cat.id);
  // Cleared after the setup, so that the flag checked below can only come from the removal.
  state->setDocumentModified(false);
  manager->removeSticker(cat.id);
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"Pets"})) << "empty groups go too";
  EXPECT_EQ(state->placements(), (std::vector<Placement>{other}));
  EXPECT_EQ(state->selection(), (std::set<Uuid>{other.id}));
  EXPECT_FALSE(state->selectedLibraryStickerID());
  EXPECT_TRUE(state->documentModified());

  state->setDocumentModified(false);
  // Pets holds only dog by now, so removing the group also takes the last placement off the sheet.
  manager->removeGroup(state->library()[0]);
  EXPECT_TRUE(state->library().empty());
  EXPECT_TRUE(state->placements().empty());
  EXPECT_TRUE(state->documentModified());
}

TEST_F(EditsFixture, ClearLibraryForgetsFilesAndTheExternalLibrary) {
  writeImage(input("a.png"), discOnTransparent(40, 40), "png");
  finish(manager->importFiles({input("a.png")}, std::nullopt, *state));
  // Puts the automatic file on disk; without it, the check below that the file is gone would prove
  // nothing.
  manager->saveAutoLibrary(*state);
  // The external library is remembered twice, as a stored bookmark and as the manager's own URL,
  // and clearing has to forget both.
  defaults.setBytes(LibraryManager::externalBookmarkKey, QByteArray("/somewhere.glimlib"));
  manager->setExternalLibraryURL(QString("/somewhere.glimlib"));
  state->setPlacements({placementOf(state->library()[0].stickers[0].id)});
  finish(manager->clearLibraryAndStorage());
  EXPECT_TRUE(state->library().empty());
  EXPECT_TRUE(state->placements().empty());
  EXPECT_FALSE(QFileInfo::exists(LibraryManager::applicationFolder() + "/autolibrary.glimlib"));
  EXPECT_TRUE(QDir(LibraryManager::libraryAssetsDirectory()).isEmpty());
  EXPECT_FALSE(defaults.bytes(LibraryManager::externalBookmarkKey));
  EXPECT_FALSE(manager->externalLibraryURL());
  // Although the library has changed, an emptied one leaves nothing to save, so the flag is down.
  EXPECT_FALSE(manager->isDirty());
}

// Every file under the data folder, by its path there.
QStringList filesUnder(const QString& folder) {
  // Paths are relative and sorted because the walk promises no order, and two lists can then be
  // compared directly. Hidden files count too, so a leftover of that kind would show.
  QStringList files;
  QDirIterator walk(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (walk.hasNext()) files << QDir(folder).relativeFilePath(walk.next());
  files.sort();
  return files;
}

// Clear Library removes every image of the library, wherever the library put it: the copies
// written out of its file at launch, the photos it stored, and the images its edits wrote,
// the one a sticker shows and the one an earlier edit left behind. A layout's own images and
// the clipboard's copies are not the library's, and stay.
TEST_F(EditsFixture, ClearLibraryRemovesEveryImageOfTheLibraryAndOnlyThose) {
  writeImage(input("cat.png"), discOnTransparent(60, 50), "png");
  finish(manager->importFiles({input("cat.png")}, std::nullopt, *state));
  manager->saveAutoLibrary(*state);
  // Starting again from the saved file is what brings about the launch copies: the folder is
  // emptied, and loading writes cat's image out of the library file into it.
  restart();
  clearStickerPackagesDirectory();  // as every launch does
  finish(manager->loadOnLaunch());
  // The launch images are written after loading has returned. Listing files before that is over
  // could miss some or see them appear later.
  ASSERT_TRUE(
      QTest::qWaitFor([this] { return !manager->isWritingLaunchImages(); }, kEventWaitCapMs));
  writeImage(input("dog.png"), discOnTransparent(50, 60, Qt::blue), "png");
  finish(manager->importFiles({input("dog.png")}, std::nullopt, *state));
  UndoManager undo;
  // Each fill writes a new image. After the second, the sticker shows the white one, and the
  // yellow one is left behind with no sticker showing it.
  for (const QColor colour : {QColor(Qt::yellow), QColor(Qt::white)})
    finish(manager->fillBackground(stickerNamed("cat").id, colour, std::nullopt, &undo));
  const QString data = applicationDataDirectory();
  // Stands for an image that belongs to a layout: it lies in the asset folder of a document and no
  // sticker of the library refers to it.
  const QString layoutImage =
      writeImage(documentAssetsDirectory(Uuid::random()) + "/bird.png", blobOnWhite(30, 30), "png");
  const auto clipped = copyClipImages({{Uuid::random(), layoutImage}});
  ASSERT_EQ(clipped.size(), 1u);

  // Listed before clearing, to prove that each place the library uses really holds something.
  // Otherwise the final check could pass with nothing to remove.
  const QStringList before = filesUnder(data);
  const auto countOf = [&before](const QString& pattern) {
    return before.filter(QRegularExpression(pattern)).size();
  };
  EXPECT_GE(countOf("^StickerPackages/"), 1) << "copied out of the library file at launch";
  EXPECT_EQ(countOf("^LibraryAssets/"), 2) << "cat and dog, stored";
  // The pattern allows no slash, so it counts only images lying directly in the data folder, one
  // for each of the two fills.
  EXPECT_EQ(countOf("^[^/]+\\.png$"), 2) << "cat, filled twice";

  finish(manager->clearLibraryAndStorage());
  // The found files are sorted, so the expected ones must be written in that order too: the
  // clipboard's copy before the layout's image.
  EXPECT_EQ(filesUnder(data), (QStringList{QDir(data).relativeFilePath(clipped.begin()->second),
                                           QDir(data).relativeFilePath(layoutImage)}));
}

TEST_F(EditsFixture, RetraceGivesEveryTracedLayerTheOutlineAndReplacesOtherKinds) {
  const QString image = writeImage(input("disc.png"), discOnTransparent(120, 120), "png");
  Sticker twoTraced = sticker("two");
  twoTraced.fileURL = image.toStdString();
  // The unit rectangle marks a layer as untouched, since the outline of a disc cannot equal it.
  // The rectangle layer sits between the two traced ones to show that layers are picked by kind
  // and not by position.
  twoTraced.cutLayers = {layer(StickerCutLayer::Kind::imageTrace, CutPath::unitRectangle()),
                         layer(StickerCutLayer::Kind::rectangle, CutPath::unitRectangle()),
                         layer(StickerCutLayer::Kind::imageTrace, CutPath::unitRectangle())};
  Sticker rectangles = sticker("rects");
  rectangles.fileURL = image.toStdString();
  rectangles.cutLayers = {layer(StickerCutLayer::Kind::rectangle, CutPath::unitRectangle())};
  state->setLibrary({group("G", {twoTraced, rectangles})});

  finish(manager->retraceCutPath(image, twoTraced, *state));
  const auto& traced = state->library()[0].stickers[0].cutLayers;
  EXPECT_NE(traced[0].path, CutPath::unitRectangle());
  EXPECT_EQ(traced[2].path, traced[0].path);
  EXPECT_EQ(traced[1].path, CutPath::unitRectangle()) << "other kinds stay";
  EXPECT_TRUE(manager->isDirty());

  // Storing a traced path by file reaches only the first sticker of that file.
  manager->applyTracedPath(CutPath::unitRectangle(), image);
  EXPECT_EQ(state->library()[0].stickers[0].cutLayers[0].path, CutPath::unitRectangle());
  EXPECT_FALSE(state->library()[0].stickers[0].cutLayers[0].appliesCutMargin);
  EXPECT_EQ(state->library()[0].stickers[1].cutLayers, rectangles.cutLayers);

  // This sticker has no traced layer to update, so its only layer, a rectangle, gives way to a new
  // traced one.
  finish(manager->retraceCutPath(image, rectangles, *state));
  const auto& replaced = state->library()[0].stickers[1].cutLayers;
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_EQ(replaced[0].kind, StickerCutLayer::Kind::imageTrace);
  EXPECT_EQ(replaced[0].name, "Cut 1");

  // A sticker removed while it is traced: nothing changes, the counter comes back.
  const auto before = state->library();
  // Reset so that the check below concerns this run alone: the flag goes up even though the
  // library compares equal to what it was.
  manager->setIsDirty(false);
  finish(manager->retraceCutPath(image, sticker("gone"), *state));
  EXPECT_EQ(state->library(), before);
  EXPECT_TRUE(manager->isDirty());
  EXPECT_EQ(manager->activeScanCount(), 0);
}

TEST_F(EditsFixture, FillBackgroundGrowsTheCanvasAndUndoPutsSizesBack) {
  const QString image = writeImage(input("full.png"), blobOnWhite(100, 100), "png");
  Sticker art = sticker("art");
  art.fileURL = image.toStdString();
  // Given the same size as the placement below, so that both can be checked against the same
  // growth factor.
  art.preferredPlacementSize = Size{96, 96};
  StickerCutLayer outline = layer(StickerCutLayer::Kind::imageTrace, CutPath::unitRectangle());
  outline.visible = true;
  // The fill has to reach 1.5 mm past the outline, and the outline is the image's full rectangle,
  // so the canvas must grow on all sides.
  outline.cutMarginMM = 1.5;
  art.cutLayers = {outline};
  state->setLibrary({group("G", {art})});
  const Placement placed = placementOf(art.id, Size{96, 96});
  state->setPlacements({placed});
  // Cleared after placing the sticker, so that the flag seen later comes from the fill.
  state->setDocumentModified(false);
  UndoManager undo;

  finish(manager->fillBackground(art.id, Qt::yellow, std::nullopt, &undo));
  const Sticker& filled = state->library()[0].stickers[0];
  ASSERT_NE(filled.fileURL, art.fileURL);
  const QImage result(QString::fromStdString(*filled.fileURL));
  ASSERT_GT(result.width(), 100) << "a 1.5 mm margin reaches beyond the image";
  // The factor by which the canvas grew. The artwork must keep its printed size, so the box grows
  // along with the canvas: a result 110 pixels wide, for example, would give 1.1 and turn 96
  // points into 105.6.
  const double rx = result.width() / 100.0;
  EXPECT_NEAR(state->placements()[0].size.width, 96 * rx, 1e-9);
  EXPECT_NEAR(filled.preferredPlacementSize->width, 96 * rx, 1e-9);
  // The layer began as the unit rectangle with a corner at 0. Paths are relative to the image, so
  // the same corner lies above 0 once there is canvas beyond it.
  const auto box = filled.cutLayers[0].path.allPoints();
  EXPECT_GT(box[0].x, 0) << "the artwork's corner moved inwards on the larger canvas";
  EXPECT_TRUE(state->documentModified());
  EXPECT_TRUE(QFileInfo::exists(image)) << "no edit deletes an image";

  QCoreApplication::processEvents();
  EXPECT_EQ(undo.undoActionName(), "Fill Background");
  // One step takes back both halves of the edit: the sticker with its image, size and cut, and the
  // size of the placement on the sheet.
  undo.undo();
  EXPECT_EQ(state->library()[0].stickers[0], art);
  EXPECT_EQ(state->placements(), (std::vector<Placement>{placed}));
  undo.redo();
  EXPECT_EQ(state->library()[0].stickers[0], filled);
  EXPECT_NEAR(state->placements()[0].size.width, 96 * rx, 1e-9);
}

// A drawing is stretched over its box as its cut is, a picture covers its box in its own
// proportion: after Fill Background the picture of a drawing out of its box's proportion prints
// on its knife, each side within 0.1 mm, and inside its knife on another box of the sticker in a
// third proportion. Drawn in the drawing's own proportion, it printed 13 mm past the knife on a 60
// x 60 mm box and 1 mm on a layout's old 30 x 20 pt box.
TEST_F(EditsFixture, AFilledDrawingPrintsWhereItsCutIs) {
  // Sheet points in one millimetre, used for the boxes as well as the tolerances.
  const double mm = kSheetPointsPerInch / kMMPerInch;
  const QString path =
      writeBytes(input("ellipse.svg"), ellipseWithoutViewBox("13mm", "9mm", 23.0315, 15.9449));
  // The drawing is 13 to 9, about 1.44. The first boxes have 1 and 1.5, the second ones 2 and
  // 0.67, so none of them matches it and a picture drawn in its own proportion would miss the cut.
  const struct {
    const char* name;
    Size box;    // sheet points
    Size other;  // the sticker's second box
    double marginMM;
  } cases[] = {
      {"a 60 x 60 mm box with a margin", {60 * mm, 60 * mm}, {60 * mm, 30 * mm}, 1.5},
      {"a layout's old 30 x 20 pt box", {30, 20}, {20, 30}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sticker art = drawingWithItsCut(path.toStdString());
    // Stops here if the helper made no cut, since the next line reaches into the first layer.
    ASSERT_FALSE(art.cutLayers.empty());
    art.cutLayers[0].cutMarginMM = c.marginMM;
    state->setLibrary({group("G", {art})});
    Placement first = placementOf(art.id, c.box);
    first.position = {192, 200};
    Placement second = placementOf(art.id, c.other);
    second.position = {192, 500};
    state->setPlacements({first, second});

    finish(manager->fillBackground(art.id, Qt::blue, std::nullopt, nullptr));
    const Sticker& filled = state->library()[0].stickers[0];
    ASSERT_NE(filled.fileURL, art.fileURL);
    // The box of the ink and the knife's on the print of one placement.
    const auto printed = [&](const Placement& placement) {
      // Renders one placement alone, so the ink found belongs to it. The search area goes 60 units
      // beyond the knife on each side, so that ink past the cut is measured and not clipped away.
      const QImage image = QImage::fromData(*PrintJobRenderer::renderSheetJPEG(
          {placement}, {{filled.id, filled}}, SheetSettings{}, {}, {}));
      const QRectF knife = knifeOnSheet(filled, placement);
      return std::pair{inkOnSheet(image, knife.adjusted(-60, -60, 60, 60), 3.125, {8, 14}), knife};
    };
    // The placements are read back from the state, because the fill may have changed their boxes;
    // the local copies would still have the old sizes.
    const auto [ink, knife] = printed(state->placements()[0]);
    EXPECT_TRUE(sidesWithin(ink, knife, 0.1 * mm));
    // The other box shows the picture at another size, its margin as much narrower or wider
    // than the one the fill was made for, but never past its knife.
    const auto [otherInk, otherKnife] = printed(state->placements()[1]);
    const double slack = 0.1 * mm;
    // Only one direction is checked here: the ink may stop short of the knife but must not pass it
    // by more than the tolerance.
    EXPECT_TRUE(otherKnife.adjusted(-slack, -slack, slack, slack).contains(otherInk))
        << "ink " << otherInk.left() << " " << otherInk.top() << " " << otherInk.right() << " "
        << otherInk.bottom() << " past the knife";
    // Without a margin nothing is left to be scaled differently, so the second box has to match
    // its knife on every side as well.
    if (c.marginMM == 0) EXPECT_TRUE(sidesWithin(otherInk, otherKnife, slack));
  }
}

// A fill lands only on the image it was made of: a sticker given another image while the fill
// was on its worker (filled again, replaced, undone) keeps that one, and the fill's file goes.
TEST_F(EditsFixture, AFillLandsOnlyOnTheImageItWasMadeOf) {
  const QString image = writeImage(input("art.png"), blobOnWhite(120, 100), "png");
  const QString other = writeImage(input("other.png"), blobOnWhite(80, 60), "png");
  Sticker art = sticker("art");
  art.fileURL = image.toStdString();
  state->setLibrary({group("G", {art})});
  // Taken before the fill begins, so that a file it leaves behind shows up as a difference.
  const QStringList before = QDir(LibraryManager::applicationFolder()).entryList(QDir::Files);

  // Blocks the pool before the fill is started, which guarantees that the swap of the image below
  // comes before the fill's result.
  auto held = std::make_unique<HeldWorkers>(waitedWorkPool());
  const auto filling = start(manager->fillBackground(art.id, Qt::yellow, std::nullopt, nullptr));
  // Changes the image directly in the state, in place of any real edit that might get there first.
  state->updateSticker(art.id, [&](Sticker& entry) { entry.fileURL = other.toStdString(); });
  held.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return filling->finished; }, kEventWaitCapMs));
  EXPECT_EQ(state->library()[0].stickers[0].fileURL, other.toStdString());
  EXPECT_EQ(QDir(LibraryManager::applicationFolder()).entryList(QDir::Files), before);
  // A result that is thrown away must still be counted out, or the manager would go on reporting a
  // running scan.
  EXPECT_EQ(manager->activeScanCount(), 0);
}

// An edit of a library sticker is the layout's change only while a placement on the sheet shows
// the sticker, decided as the sticker comes onto the sheet or leaves it: New asks "Save
// changes?" about it then, naming the edit, and replaces an empty Untitled whose library alone
// is being edited without a question.
TEST_F(EditsFixture, AnEditIsTheLayoutsChangeOnlyForAStickerOnItsSheet) {
  // Tells when a placement shows the sticker, seen from the edit: not at all, from before its
  // start, only after it, or until it was taken off midway.
  enum class Sheet { never, before, placedMeanwhile, removedMeanwhile };
  struct Case {
    const char* name;
    Sheet sheet;
    bool asks;
    bool named;  // the question tells of the edit
  };
  const Case cases[] = {
      {"on no sheet", Sheet::never, false, false},
      {"on the sheet", Sheet::before, true, true},
      {"placed while the edit runs", Sheet::placedMeanwhile, true, true},
      {"taken off the sheet while the edit runs", Sheet::removedMeanwhile, true, false},
  };
  // Pairs each edit with the words by which the question names it.
  const std::pair<Edit, QString> edits[] = {
      {Edit::removeBackground, "a background being removed"},
      {Edit::fillBackground, "a background being filled"},
      {Edit::retrace, "a cut path being traced"},
  };
  for (const auto& [edit, named] : edits) {
    for (const Case& c : cases) {
      SCOPED_TRACE(named.toStdString() + ", " + c.name);
      // Every combination begins afresh, so that no image, placement or flag of the last one can
      // decide whether New asks.
      restart();
      Sticker art = sticker("art");
      art.fileURL = writeImage(input("art.png"), blobOnWhite(120, 100), "png").toStdString();
      state->setLibrary({group("G", {art})});
      if (c.sheet == Sheet::before || c.sheet == Sheet::removedMeanwhile)
        state->setPlacements({placementOf(art.id)});
      // Lowered after the placement is set and before the edit starts, so that the setup itself
      // gives New no reason to ask.
      state->setDocumentModified(false);
      // Built in place because `HeldEdit` can be neither copied nor moved. The optional lets the
      // edit be ended by hand at the bottom of the loop.
      std::optional<HeldEdit> held(std::in_place, *manager, *state, edit, art);
      if (c.sheet == Sheet::placedMeanwhile) state->setPlacements({placementOf(art.id)});
      if (c.sheet == Sheet::removedMeanwhile) state->setPlacements({});
      dialogs.alerts.clear();
      dialogs.alertAnswers = {{2}};  // Cancel
      // A new document has a new id, so comparing ids tells whether New went on or was cancelled.
      const Uuid document = state->documentID;

      state->newDocument(nullptr);
      if (!c.asks) {
        EXPECT_TRUE(dialogs.alerts.empty());
        EXPECT_NE(state->documentID, document) << "New went on";
      } else {
        ASSERT_EQ(dialogs.alerts.size(), 1u);
        EXPECT_EQ(dialogs.alerts[0].message,
                  QString::fromUtf8("Save changes to \u201cUntitled\u201d?"));
        EXPECT_EQ(dialogs.alerts[0].informativeText.toStdString(),
                  (c.named ? kChangesLost + " 1 change is still on the way: " + named +
                                 "; Save waits for it."
                           : kChangesLost)
                      .toStdString());
        EXPECT_EQ(state->documentID, document);
      }
      // The edit ends while the manager and state it was started on still exist; the next pass
      // replaces them with `restart`.
      held.reset();
    }
  }
}

// "Save changes?" follows the edits on their way while it is up rather than the count it was
// asked with: an edit that lands leaves its text, and once none is on its way the question says
// no more about them. It still stands then, for the changes they made.
TEST_F(EditsFixture, SaveChangesFollowsTheEditsOnTheirWayAsTheyLand) {
  Sticker art = sticker("art");
  art.fileURL = writeImage(input("art.png"), blobOnWhite(120, 100), "png").toStdString();
  Sticker logo = sticker("logo");
  logo.fileURL = writeImage(input("logo.png"), blobOnWhite(80, 60), "png").toStdString();
  state->setLibrary({group("G", {art, logo})});
  state->setPlacements({placementOf(art.id), placementOf(logo.id)});
  state->setDocumentModified(false);
  // The two edits wait on different pools, which is what allows the fill to land while the removal
  // is still held, although the removal began first.
  HeldEdit removing(*manager, *state, Edit::removeBackground, art);
  HeldEdit filling(*manager, *state, Edit::fillBackground, logo);
  std::vector<std::string> said;
  dialogs.alertAnswers = {{2}};  // Cancel
  // Runs while the question is up. The text is read again from the recorded alert each time, since
  // it is expected to change in place: first both edits, then only the removal, then none.
  dialogs.duringAlert = {QStringLiteral("Save changes to"), [&] {
                           said.push_back(dialogs.alerts[0].informativeText.toStdString());
                           filling.land();
                           said.push_back(dialogs.alerts[0].informativeText.toStdString());
                           removing.land();
                           said.push_back(dialogs.alerts[0].informativeText.toStdString());
                         }};
  state->newDocument(nullptr);
  // The callback refers to locals of this test, so it is taken away once the question has closed.
  dialogs.duringAlert = {};
  const std::string lost = kChangesLost.toStdString();
  EXPECT_EQ(said, (std::vector<std::string>{
                      lost + " 2 changes are still on the way: a background being removed and a "
                             "background being filled; Save waits for them.",
                      lost + " 1 change is still on the way: a background being removed; Save "
                             "waits for it.",
                      lost}));
  // The question was cancelled, but the edits were not: both landed on stickers that are on the
  // sheet, so the layout still has changes to save.
  EXPECT_TRUE(state->documentModified()) << "what landed is the layout's change";
  EXPECT_EQ(state->placements().size(), 2u) << "the question was cancelled";
}

// The edited copy's file name is internal; the image's row goes on naming the user's image.
TEST_F(EditsFixture, ImageEditsKeepTheNameOfTheImage) {
  struct Case {
    const char* edit;
    std::optional<std::string> sourceFileName;
    std::string shown;
  };
  const Case cases[] = {
      {"Remove Background", "chelsea.jpg", "chelsea.jpg"},
      {"Remove Background", std::nullopt, "art.png"},
      {"Fill Background", "chelsea.jpg", "chelsea.jpg"},
      {"Fill Background", std::nullopt, "art.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit) + " of " + c.sourceFileName.value_or("no name"));
    const QString image = writeImage(input("art.png"), blobOnWhite(120, 100), "png");
    Sticker art = sticker("art");
    art.fileURL = image.toStdString();
    art.sourceFileName = c.sourceFileName;
    state->setLibrary({group("G", {art})});
    // Made into a `std::string` so that the text is compared and not the addresses of two
    // literals.
    if (c.edit == std::string("Remove Background")) {
      finish(manager->removeBackground(art.id, nullptr));
    } else {
      finish(manager->fillBackground(art.id, Qt::yellow, std::nullopt, nullptr));
    }
    const Sticker& edited = state->library()[0].stickers[0];
    // Ends the test if the edit left the old image, because the checks of name and fingerprint
    // mean something only for a new file.
    ASSERT_NE(edited.fileURL, art.fileURL) << "the edit failed";
    EXPECT_EQ(edited.sourceFileName, c.shown);
    // The name stays the user's, but the hash has to follow the new file, so the two fields
    // describe different images on purpose.
    EXPECT_EQ(edited.sourceFileHash,
              LibraryManager::fileSHA256Hex(QString::fromStdString(*edited.fileURL)))
        << "the fingerprint is the edited image's";
  }
}

TEST_F(EditsFixture, FailedImageEditsAlertAndChangeNothing) {
  const QString image = writeBytes(input("broken.png"), "garbage");
  Sticker art = sticker("art");
  art.fileURL = image.toStdString();
  state->setLibrary({group("G", {art})});
  // One empty answer for each of the two alerts expected below.
  dialogs.alertAnswers = {{}, {}};
  finish(manager->removeBackground(art.id, nullptr));
  finish(manager->fillBackground(art.id, Qt::yellow, std::nullopt, nullptr));
  ASSERT_EQ(dialogs.alerts.size(), 2u);
  EXPECT_EQ(dialogs.alerts[0].message, "Could not read the source image.");
  EXPECT_EQ(dialogs.alerts[1].message, "Could not read the source image.");
  // A failed edit leaves the sticker as it was, counts its run out again and does not mark the
  // library as changed.
  EXPECT_EQ(state->library()[0].stickers[0], art);
  EXPECT_EQ(manager->activeScanCount(), 0);
  EXPECT_FALSE(manager->isDirty());
}

// Remove Background says what is wrong with an image it cannot take, not that it found no
// subject in it.
TEST_F(EditsFixture, RemoveBackgroundSaysWhyItCannotTakeAnImage) {
  QImage pixel(1, 1, QImage::Format_RGB32);
  pixel.fill(Qt::red);
  QByteArray truncated;
  {
    // The buffer lives only in this block, so it has let go of the bytes before they are cut short
    // below.
    QBuffer buffer(&truncated);
    buffer.open(QIODevice::WriteOnly);
    blobOnWhite(400, 300).save(&buffer, "JPEG", 90);
  }
  // What is left still begins as a JPEG but ends before its picture does, a different failure from
  // a file that is no image at all.
  truncated.truncate(truncated.size() / 3);
  struct Case {
    const char* image;
    QString file;
    const char* alert;
  };
  // One side that is too short is enough to be refused, as 3 x 200 shows. The strip is 400 times
  // as long as it is high and gets a longer message, which gives its shape as the reason. Files
  // that cannot be decoded share one message.
  const Case cases[] = {
      {"1 x 1 PNG", writeImage(input("pixel.png"), pixel, "png"), "The image is too small."},
      {"1 x 1 JPEG", writeImage(input("pixel.jpg"), pixel, "jpeg"), "The image is too small."},
      {"3 x 200 PNG", writeImage(input("sliver.png"), blobOnWhite(3, 200), "png"),
       "The image is too small."},
      {"20000 x 50 PNG", writeImage(input("strip.png"), blobOnWhite(20000, 50), "png"),
       "The image is too small. It is too narrow for its length for a subject to be found in it."},
      {"not an image", writeBytes(input("broken.png"), "garbage"),
       "Could not read the source image."},
      {"empty file", writeBytes(input("empty.jpg"), ""), "Could not read the source image."},
      {"cut-off JPEG", writeBytes(input("cut-off.jpg"), truncated),
       "Could not read the source image."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    Sticker art = sticker("art");
    art.fileURL = c.file.toStdString();
    state->setLibrary({group("G", {art})});
    // Emptied for each image, so that a count of one and the first entry both speak of the present
    // case.
    dialogs.alerts.clear();
    dialogs.alertAnswers = {{}};
    finish(manager->removeBackground(art.id, nullptr));
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].message, c.alert);
    EXPECT_EQ(state->library()[0].stickers[0], art);
  }
}

// Cancel stops Remove Background wherever it is: the sticker, the undo history, the library's
// files and the list of runs are as before, and no alert shows.
TEST_F(EditsFixture, CancelledRemoveBackgroundChangesNothing) {
  using Step = LibraryManager::BackgroundRemovalStep;
  // The run is cancelled once during the cutting out and once during the tracing, the later step,
  // when the cut-out is already done.
  for (const Step cancelAt : {Step::cuttingOut, Step::tracing}) {
    SCOPED_TRACE(LibraryManager::backgroundRemovalText(cancelAt).toStdString());
    restart();
    const QString image = writeImage(input("art.png"), blobOnWhite(120, 100), "png");
    Sticker art = sticker("art");
    art.fileURL = image.toStdString();
    state->setLibrary({group("G", {art})});
    // Listed once the sticker is set up, so that any difference afterwards was made by the
    // cancelled run.
    const QStringList filesBefore =
        QDir(LibraryManager::applicationFolder()).entryList(QDir::Files);
    UndoManager undo;
    std::vector<Step> steps;
    const QMetaObject::Connection watch =
        QObject::connect(manager.get(), &LibraryManager::backgroundRemovalsChanged, [&] {
          // The signal also comes when the run has left the list. There is no step to record then,
          // so the listener returns.
          const auto step = manager->backgroundRemovalStep(art.id);
          if (!step) return;
          steps.push_back(*step);
          // Cancels from inside the signal that announces the step, which pins the moment without
          // relying on timing.
          if (*step == cancelAt) manager->cancelBackgroundRemoval(art.id);
        });
    finish(manager->removeBackground(art.id, &undo));
    // Must come before the second run below, which would otherwise be cancelled by the same
    // listener at the same step.
    QObject::disconnect(watch);
    // No step may be announced after the cancelled one; the run has to stop there.
    EXPECT_EQ(steps.back(), cancelAt);
    EXPECT_EQ(state->library()[0].stickers[0], art);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_EQ(QDir(LibraryManager::applicationFolder()).entryList(QDir::Files), filesBefore);
    EXPECT_TRUE(manager->stickersRemovingBackground().empty());
    EXPECT_EQ(manager->activeScanCount(), 0);
    EXPECT_FALSE(manager->isDirty());

    // The next run of the same sticker goes through, as one undo step.
    finish(manager->removeBackground(art.id, &undo));
    EXPECT_NE(state->library()[0].stickers[0].fileURL, art.fileURL);
    EXPECT_EQ(undo.undoActionName(), "Remove Background");
    EXPECT_TRUE(manager->stickersRemovingBackground().empty());
  }
}

TEST_F(EditsFixture, ReplaceImageCopiesTheChosenFileAndUndoesWholeStickers) {
  const QString old = writeImage(input("old.png"), discOnTransparent(40, 40), "png");
  // The same bytes under a name without an extension. The manager has to choose an extension for
  // its copy, and the hash must equal that of the old file.
  const QString chosen = writeBytes(input("Newer"), fileBytes(old));
  Sticker art = sticker("art");
  art.fileURL = old.toStdString();
  // Set so that the check below can show the replacement dropping it; a thumbnail of the former
  // image would no longer fit.
  art.thumbnailURL = old.toStdString();
  state->setLibrary({group("G", {art})});
  UndoManager undo;
  // Answers the open dialog with the chosen file; a second answer is queued for the second
  // replacement further down.
  dialogs.openAnswers.push_back({chosen});
  manager->replaceImage(art.id, std::nullopt, &undo);
  const Sticker& replaced = state->library()[0].stickers[0];
  const QFileInfo copy(QString::fromStdString(*replaced.fileURL));
  EXPECT_EQ(copy.absolutePath(), LibraryManager::applicationFolder());
  EXPECT_TRUE(copy.fileName().startsWith("Newer-"));
  EXPECT_EQ(copy.suffix(), "png") << "a chosen file without extension is stored as png";
  // Six characters for "Newer-" and eight more that the manager adds, 14 in all before the
  // extension.
  EXPECT_EQ(copy.completeBaseName().size(), 6 + 8);
  EXPECT_EQ(replaced.sourceFileName, "Newer");
  EXPECT_EQ(replaced.sourceFileHash, LibraryManager::fileSHA256Hex(old));
  EXPECT_FALSE(replaced.thumbnailURL);
  EXPECT_TRUE(manager->isDirty());

  QCoreApplication::processEvents();
  undo.undo();
  // Compares whole stickers, so undo has to bring back the thumbnail, the source name and the hash
  // along with the image.
  EXPECT_EQ(state->library()[0].stickers[0], art);
  EXPECT_EQ(undo.redoActionName(), "Replace Image");

  // Without the service that makes a document-local copy, a placement's replacement stops
  // and its copy is removed again.
  dialogs.openAnswers.push_back({chosen});
  // Listed just before the second replacement, so that a copy remaining from the first one does
  // not count as a leftover of this one.
  const auto filesBefore = QDir(LibraryManager::applicationFolder()).entryList(QDir::Files);
  manager->replaceImage(art.id, Uuid::random(), nullptr);
  EXPECT_EQ(QDir(LibraryManager::applicationFolder()).entryList(QDir::Files), filesBefore);
}

}  // namespace
}  // namespace glimra::testing
