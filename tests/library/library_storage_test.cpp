#include "library/library_file_reader.h"
#include "library/library_file_writer.h"
#include "library/library_index.h"
#include "library_manager_fixture.h"
#include "model/session_document.h"
#include "model/sticker_packages_folder.h"
#include "platform/file_io.h"
#include "platform/json_file.h"
#include "platform/owned_file.h"
#include "platform/undo_manager.h"
#include "state/document_files.h"
#include "state/layout_recovery.h"
#include "state/placement_index.h"
#include "support/change_when_read.h"
#include "support/event_wait.h"
#include "support/file_size_limit.h"
#include "support/held_workers.h"
#include "support/refused_renames.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace glimra::testing {
namespace {

struct StorageFixture : LibraryFixture {
  void importTwoGroups() {
    writeImage(input("Pets/cat.png"), discOnTransparent(80, 60), "png");
    writeImage(input("Pets/dog.jpg"), blobOnWhite(90, 70), "jpeg");
    writeBytes(input("Pets/Shapes/square.svg"), squareSVG());
    finish(manager->importFolder(input("Pets"), *state));
    ASSERT_EQ(groupNames(), (std::vector<std::string>{"Pets", "Shapes"}));
  }

  // What a reloaded library must still say: names, layers and image bytes per group.
  struct Summary {
    std::string group;
    std::string sticker;
    std::vector<StickerCutLayer> layers;
    QByteArray image;
    friend bool operator==(const Summary&, const Summary&) = default;
  };
  // The library of two groups saved, and loaded at a new launch.
  void startFromTheSavedLibrary() {
    importTwoGroups();
    manager->saveAutoLibrary(*state);
    restart();
    loadWithImages();
  }
  // The library's changes saved to that file: by the user, or by the automatic save.
  void saveLibraryInUse(bool own) {
    if (own) {
      EXPECT_TRUE(manager->saveExternalLibrary());
    } else {
      advanceAndSave(LibraryAutoSaver::kQuietDelay);
      EXPECT_FALSE(manager->autoSaver().hasUnsavedChanges());
    }
  }
  // What another program puts in place, as a sync tool does: written beside, then renamed.
  const QByteArray theirs = "{\"from\": \"another program\"}";
  void renameTheirsTo(const QString& file) {
    writeBytes(file + ".incoming", theirs);
    ASSERT_EQ(std::rename(QFile::encodeName(file + ".incoming"), QFile::encodeName(file)), 0);
  }

  // Moves time on and lets an automatic save that falls due write its file.
  void advanceAndSave(Clock::Duration by) {
    clock.advance(by);
    QElapsedTimer timer;
    timer.start();
    while (manager && manager->autoSaver().isSaving() && timer.elapsed() < kEventWaitCap.count()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    settleLibraryWrites();
  }
  // Lets the writes asked of the library file (a rewrite nobody waits for) end and be taken up.
  void settleLibraryWrites() {
    if (!manager) return;
    manager->libraryFile().waitForWrites();
    QCoreApplication::processEvents();
  }

  // The launch load to its end, the images' scratch copies included.
  void loadWithImages() {
    finish(manager->loadOnLaunch());
    QElapsedTimer timer;
    timer.start();
    while (manager->isWritingLaunchImages() && timer.elapsed() < kEventWaitCap.count()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_FALSE(manager->isWritingLaunchImages());
  }

  // Two stickers whose images are far longer than the JSON around them (noise does not
  // compress), saved as the automatic library.
  void saveTwoLargeImages() {
    QImage noise(160, 160, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y) {
      for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, random.generate());
    }
    writeImage(input("Big/a.png"), noise, "png");
    writeImage(input("Big/b.png"), noise.mirrored(), "png");
    finish(manager->importFolder(input("Big"), *state));
  }

  // The two large images saved as the automatic library and a new launch about to read it,
  // with the scratch copies gone as at every launch; what the library held.
  std::vector<Summary> restartWithTwoLargeImagesSaved() {
    saveTwoLargeImages();
    auto before = summary();
    manager->saveAutoLibrary(*state);
    restart();
    clearStickerPackagesDirectory();
    return before;
  }

  // The launch of the two large images with the batches' copies fallen short (as on a full disk,
  // with the retry not yet due), so that from then on only what asks for a copy writes it; what
  // the library held.
  std::vector<Summary> launchWithTheCopiesStillToWrite() {
    auto before = restartWithTwoLargeImagesSaved();
    const FileSizeLimit fullDisk(4096);
    dialogs.alertAnswers = {{}};
    finish(manager->loadOnLaunch());
    EXPECT_TRUE(QTest::qWaitFor([this] { return dialogs.alerts.size() == 1; }, kEventWaitCapMs));
    EXPECT_TRUE(manager->isWritingLaunchImages());
    return before;
  }
  // Holds the library file's thread, as a slow disk does, until `release` is released.
  void holdLibraryFileUntil(QSemaphore& release) {
    QSemaphore entered;
    manager->libraryFile().run([&] {
      entered.release();
      release.tryAcquire(1, kEventWaitCapMs);
    });
    ASSERT_TRUE(entered.tryAcquire(1, kEventWaitCapMs));
  }

  void waitForLaunchImages() {
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return !manager->isWritingLaunchImages(); }, kEventWaitCapMs));
  }

  std::vector<Summary> summary() const {
    std::vector<Summary> result;
    const StickerLibrary& library = state->library();
    library.forEachSticker([&](StickerLocation location, const Sticker& sticker) {
      result.push_back({library[location.group].name, sticker.name, sticker.cutLayers,
                        fileBytes(QString::fromStdString(*sticker.fileURL))});
    });
    return result;
  }
};

TEST_F(StorageFixture, LibrarySurvivesARestart) {
  importTwoGroups();
  const auto before = summary();
  manager->saveAutoLibrary(*state);
  ASSERT_TRUE(QFileInfo::exists(LibraryManager::autoLibraryURL()));

  restart();
  manager->setIsDirty(true);
  finish(manager->loadOnLaunch());
  EXPECT_EQ(summary(), before);
  EXPECT_FALSE(manager->isDirty());
  EXPECT_TRUE(dialogs.alerts.empty());
  for (const auto& group : state->library()) EXPECT_EQ(group.kind, StickerGroup::Kind::local);
}

TEST_F(StorageFixture, AutosaveFollowsChangesAndRemovesAnEmptyLibrary) {
  finish(manager->loadOnLaunch());
  importTwoGroups();
  manager->setIsDirty(true);
  advanceAndSave(std::chrono::seconds(2));
  EXPECT_FALSE(QFileInfo::exists(LibraryManager::autoLibraryURL()));
  advanceAndSave(std::chrono::seconds(1));
  EXPECT_TRUE(QFileInfo::exists(LibraryManager::autoLibraryURL()));
  EXPECT_FALSE(manager->isDirty());

  // Only "Document Assets" left: nothing to keep, so the file goes.
  state->setLibrary({StickerGroup{Uuid::random(), "Document Assets", StickerGroup::Kind::local,
                                  state->library().at(0).stickers}});
  advanceAndSave(std::chrono::seconds(3));
  EXPECT_FALSE(QFileInfo::exists(LibraryManager::autoLibraryURL()));

  manager.reset();
  clock.advance(std::chrono::seconds(600));  // a timer after the manager is gone does nothing
}

TEST_F(StorageFixture, QuitSavesWhatIsUnsavedButNothingBeforeTheLaunchLoadEnds) {
  importTwoGroups();
  manager->saveAutoLibrary(*state);
  const QByteArray saved = fileBytes(LibraryManager::autoLibraryURL());

  restart();
  EXPECT_FALSE(manager->saveUnsavedLibrary());
  EXPECT_EQ(fileBytes(LibraryManager::autoLibraryURL()), saved) << "the library is not loaded yet";

  // The file is read on a worker: the user can add to the library meanwhile, and a quit
  // before the load ends must not write the half-known library over the file.
  const auto loading = start(manager->loadOnLaunch());
  state->updateLibrary([](std::vector<StickerGroup>& library) {
    library.push_back(StickerGroup{Uuid::random(), "Meanwhile", StickerGroup::Kind::local, {}});
  });
  EXPECT_FALSE(manager->saveUnsavedLibrary());
  EXPECT_EQ(fileBytes(LibraryManager::autoLibraryURL()), saved);
  while (!loading->finished) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"Pets", "Shapes", "Meanwhile"}));

  manager->renameSticker(stickerNamed("cat").id, "Tom", nullptr);
  EXPECT_FALSE(manager->saveUnsavedLibrary());  // before the automatic save is due
  restart();
  finish(manager->loadOnLaunch());
  EXPECT_NO_THROW(stickerNamed("Tom"));
}

TEST_F(StorageFixture, FailedAutosaveIsReportedAndRetried) {
  finish(manager->loadOnLaunch());
  importTwoGroups();
  // A folder where the file goes makes every write fail, whoever runs it.
  ASSERT_TRUE(QDir().mkpath(LibraryManager::autoLibraryURL() + "/in the way"));
  dialogs.alertAnswers.push_back({});
  advanceAndSave(LibraryAutoSaver::kQuietDelay);
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_TRUE(dialogs.alerts[0].message.contains("could not be saved"));
  EXPECT_TRUE(manager->autoSaver().hasUnsavedChanges());

  QDir(LibraryManager::autoLibraryURL()).removeRecursively();
  advanceAndSave(LibraryAutoSaver::kRetryDelay);
  EXPECT_TRUE(QFileInfo(LibraryManager::autoLibraryURL()).isFile());
  EXPECT_FALSE(manager->autoSaver().hasUnsavedChanges());
  EXPECT_EQ(dialogs.alerts.size(), 1u);
}

TEST_F(StorageFixture, UnreadableLibraryFileIsSetAsideNotOverwritten) {
  const QByteArray damaged = "{\"groups\": [ {\"name\": \"Pets\", \"stickers\": [";  // cut short
  writeBytes(LibraryManager::autoLibraryURL(), damaged);
  dialogs.alertAnswers.push_back({});
  finish(manager->loadOnLaunch());
  ASSERT_EQ(dialogs.alerts.size(), 1u) << "the user is told";
  EXPECT_TRUE(state->library().empty());

  const QStringList kept =
      QDir(LibraryManager::applicationFolder()).entryList({"autolibrary *.glimlib"}, QDir::Files);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(fileBytes(LibraryManager::applicationFolder() + "/" + kept[0]), damaged);
  EXPECT_EQ(
      dialogs.alerts[0].message,
      QStringLiteral("The sticker library could not be read. \u201Cautolibrary.glimlib\u201D is "
                     "damaged: it breaks off before the end of the library. The file was "
                     "kept as \u201C%1\u201D in \u201C%2\u201D, and a new library was started.")
          .arg(kept[0], LibraryManager::applicationFolder()));

  importTwoGroups();
  advanceAndSave(std::chrono::seconds(3));
  EXPECT_TRUE(QFileInfo::exists(LibraryManager::autoLibraryURL()));
  EXPECT_EQ(fileBytes(LibraryManager::applicationFolder() + "/" + kept[0]), damaged)
      << "the damaged file is kept";

  restart();
  finish(manager->loadOnLaunch());
  EXPECT_EQ(dialogs.alerts.size(), 1u) << "told once";
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"Pets", "Shapes"}));
}

TEST_F(StorageFixture, OneDamagedStickerCostsOnlyThatSticker) {
  importTwoGroups();
  manager->saveAutoLibrary(*state);
  json::Value file = readJsonFile(LibraryManager::autoLibraryURL());
  file["groups"][0]["stickers"][0]["id"] = "not a uuid";
  writeJsonFile(LibraryManager::autoLibraryURL(), file);

  restart();
  dialogs.alertAnswers = {{}};
  finish(manager->loadOnLaunch());
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"Pets", "Shapes"}));
  EXPECT_EQ(stickerNames(0), (std::vector<std::string>{"dog"}));
  // The next save writes the library without it: the user hears so.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs.alerts.empty(); }, kEventWaitCapMs));
  EXPECT_EQ(dialogs.alerts[0].message,
            "1 sticker of \u201Cautolibrary.glimlib\u201D could not be read and was left out of "
            "the library.");
}

// A name longer than any the library writes (a hostile or damaged file) costs only what it
// names: a sticker's its sticker, a group's that group; one at the longest a name may be reads.
TEST_F(StorageFixture, ANameLongerThanAnyNameCostsOnlyWhatItNames) {
  importTwoGroups();
  manager->saveAutoLibrary(*state);
  const json::Value saved = readJsonFile(LibraryManager::autoLibraryURL());
  const std::string longest(json::kMaxTextBytes, 'n');
  struct Case {
    std::string where;
    std::string name;
    std::vector<std::string> groups;
    std::vector<std::string> petsStickers;
    QString told;
  };
  const Case cases[] = {
      {"/groups/0/stickers/0/name", longest + "n", {"Pets", "Shapes"}, {"dog"}, "1 sticker"},
      {"/groups/1/name", longest + "n", {"Pets"}, {"cat", "dog"}, "1 sticker"},
      {"/groups/0/stickers/0/name", longest, {"Pets", "Shapes"}, {longest, "dog"}, {}},
  };
  for (const Case& c : cases) {
    json::Value file = saved;
    file[json::Value::json_pointer(c.where)] = c.name;
    writeJsonFile(LibraryManager::autoLibraryURL(), file);
    restart();
    dialogs.alerts.clear();
    dialogs.alertAnswers = {{}};
    finish(manager->loadOnLaunch());
    EXPECT_EQ(groupNames(), c.groups) << c.where;
    EXPECT_EQ(stickerNames(0), c.petsStickers) << c.where;
    if (c.told.isEmpty()) continue;
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs.alerts.empty(); }, kEventWaitCapMs));
    EXPECT_TRUE(dialogs.alerts[0].message.startsWith(c.told)) << c.where;
  }
}

// The images of a library come in after its index: a damaged one costs only that image, as
// its sticker is in the library by then with its name and cut line.
TEST_F(StorageFixture, LargeImagesComeBackByteForByteAndABadOneCostsOnlyItsImage) {
  saveTwoLargeImages();
  // A name that reads like an image key stays a name.
  manager->renameSticker(stickerNamed("a").id, "\"imageData\": \"", nullptr);
  const auto before = summary();
  manager->saveAutoLibrary(*state);
  restart();
  loadWithImages();
  EXPECT_EQ(summary(), before);

  json::Value file = readJsonFile(LibraryManager::autoLibraryURL());
  std::string image = file["groups"][0]["stickers"][1]["imageData"].get<std::string>();
  image[image.size() / 2] = '*';
  file["groups"][0]["stickers"][1]["imageData"] = image;
  writeJsonFile(LibraryManager::autoLibraryURL(), file);
  restart();
  clearStickerPackagesDirectory();  // as every launch does
  loadWithImages();
  EXPECT_EQ(stickerNames(0), (std::vector<std::string>{"\"imageData\": \"", "b"}));
  EXPECT_EQ(fileBytes(QString::fromStdString(*stickerNamed("\"imageData\": \"").fileURL)),
            before[0].image);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(*stickerNamed("b").fileURL)));
}

// The first save after a launch takes the unchanged images' texts from the file read at
// launch; an image file changed behind the library's back is read again.
TEST_F(StorageFixture, ASaveAfterTheLaunchWritesTheLibraryAsItIsNow) {
  restartWithTwoLargeImagesSaved();
  loadWithImages();
  manager->renameSticker(stickerNamed("a").id, "renamed", nullptr);
  writeBytes(QString::fromStdString(*stickerNamed("b").fileURL), "other bytes");
  const auto expected = summary();
  advanceAndSave(LibraryAutoSaver::kLongestDelay);
  ASSERT_FALSE(manager->autoSaver().hasUnsavedChanges());

  const QString reference = input("reference.glimlib");
  GlimLibraryPackage::build(LibraryManager::groupsForSaving(*state)).write(reference);
  EXPECT_EQ(fileBytes(LibraryManager::autoLibraryURL()), fileBytes(reference));
  restart();
  clearStickerPackagesDirectory();
  loadWithImages();
  EXPECT_EQ(summary(), expected);
}

// The sidebar fills with the library's names and cut lines before any image is written; a
// save asked for while the images are on their way (as at quit) writes them all.
TEST_F(StorageFixture, TheIndexArrivesBeforeTheImagesAndASaveWaitsForThem) {
  const auto before = restartWithTwoLargeImagesSaved();
  std::vector<std::string> arrived;
  bool imagesThere = false;
  QObject::connect(state.get(), &AppState::libraryChanged, [&] {
    if (!arrived.empty() || state->library().groups().empty()) return;
    arrived = stickerNames(0);
    imagesThere = QFileInfo::exists(QString::fromStdString(*stickerNamed("a").fileURL));
  });
  finish(manager->loadOnLaunch());
  EXPECT_EQ(arrived, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(imagesThere);
  EXPECT_EQ(stickerNamed("a").cutLayers, before[0].layers);

  manager->saveAutoLibrary(*state);
  EXPECT_FALSE(manager->isWritingLaunchImages());
  restart();
  loadWithImages();
  EXPECT_EQ(summary(), before);
}

// The quit's save writes the launch copies still missing off the window's thread: the window
// paints on meanwhile (a slow disk takes seconds over a library of photos), and the file holds
// every image.
TEST_F(StorageFixture, TheQuitsSaveFinishesTheLaunchCopiesWhileTheWindowPaints) {
  // Their first try falls short, so they are still to write when the user quits.
  auto before = launchWithTheCopiesStillToWrite();
  const QString copy = QString::fromStdString(*stickerNamed("a").fileURL);
  manager->renameSticker(stickerNamed("a").id, "Tom", nullptr);
  // The slow disk: the library file's thread is held until the window has painted.
  QSemaphore release;
  holdLibraryFileUntil(release);
  std::optional<bool> copiedBeforePainting;
  QTimer::singleShot(0, [&] {
    copiedBeforePainting = QFileInfo::exists(copy);
    release.release();
  });

  EXPECT_EQ(manager->saveUnsavedLibrary(LibraryManager::Waiting::whileAnswering), std::nullopt);
  ASSERT_TRUE(copiedBeforePainting.has_value()) << "the event loop did not run";
  EXPECT_FALSE(*copiedBeforePainting) << "the copies were written on the window's thread";
  EXPECT_FALSE(manager->isWritingLaunchImages());
  restart();
  clearStickerPackagesDirectory();
  loadWithImages();
  before[0].sticker = "Tom";
  EXPECT_EQ(summary(), before);
}

// A sticker placed while the launch copies are on their way has its copy written ahead of
// them, off the window's thread: on a slow disk the window goes on answering as the user drops
// it, and the views are told to look again once the file is there.
TEST_F(StorageFixture, PlacingAStickerDuringTheLaunchWritesItsImageWhileTheWindowAnswers) {
  const auto before = launchWithTheCopiesStillToWrite();
  const QString copy = QString::fromStdString(*stickerNamed("b").fileURL);
  ASSERT_FALSE(QFileInfo::exists(copy));
  // The slow disk: the library file's thread is held until the event loop has turned.
  QSemaphore release;
  holdLibraryFileUntil(release);
  std::optional<bool> copiedBeforeTheLoopTurned;
  QTimer::singleShot(0, [&] {
    copiedBeforeTheLoopTurned = QFileInfo::exists(copy);
    release.release();
  });
  std::optional<bool> copiedWhenTold;
  QObject::connect(manager.get(), &LibraryManager::launchImagesWritten,
                   [&] { copiedWhenTold = QFileInfo::exists(copy); });

  state->addSticker(stickerNamed("b").id, {50, 50}, {40, 40}, nullptr);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return copiedBeforeTheLoopTurned.has_value(); }, kEventWaitCapMs))
      << "the event loop did not run";
  ASSERT_FALSE(*copiedBeforeTheLoopTurned) << "the copy was written on the window's thread";
  ASSERT_TRUE(QTest::qWaitFor([&] { return copiedWhenTold.has_value(); }, kEventWaitCapMs))
      << "the views were not told";
  EXPECT_TRUE(*copiedWhenTold);
  EXPECT_EQ(fileBytes(copy), before[1].image);
}

// A sticker placed before its copy has landed is sized as one whose image cannot be read, a
// square inch with the photo cropped to it. Once the copy lands it takes its image's own size,
// within the placing's undo step, unless the user has given it a size of their own meanwhile.
TEST_F(StorageFixture, APlacingAheadOfItsCopyTakesTheImagesSizeOnceTheCopyLands) {
  launchWithTheCopiesStillToWrite();
  const Sticker photo = stickerNamed("b");
  const Size sheet{state->sheetWidthPx(), state->sheetHeightPx()};
  const Size blind = photo.initialPlacementSize(sheet, false, 300);
  ASSERT_EQ(blind, Sticker::kSizeWithoutImage) << "the copy is still to come";
  QSemaphore release;
  holdLibraryFileUntil(release);
  const auto released = qScopeGuard([&] { release.release(); });
  UndoManager undo;
  state->addSticker(photo.id, {200, 200}, blind, &undo);
  const Uuid untouched = state->placements().back().id;
  QCoreApplication::processEvents();  // the placing's step ends
  state->addSticker(photo.id, {400, 400}, blind, &undo);
  const Uuid resized = state->placements().back().id;
  QCoreApplication::processEvents();
  state->setPlacementSize(resized, {150, 150}, &undo);
  QCoreApplication::processEvents();

  release.release();
  const auto sizeOf = [this](const Uuid& id) { return findPlacement(*state, id)->size; };
  ASSERT_TRUE(QTest::qWaitFor([&] { return sizeOf(untouched) != blind; }, kEventWaitCapMs))
      << "still sized without its image";
  // 160 pixels at 300 per inch.
  EXPECT_EQ(sizeOf(untouched), (Size{51, 51}));
  EXPECT_EQ(photo.initialPlacementSize(sheet, false, 300), sizeOf(untouched))
      << "the size a placing after the copy landed has";
  manager->libraryFile().waitForWrites();
  QCoreApplication::processEvents();
  EXPECT_EQ(sizeOf(resized), (Size{150, 150})) << "the user's size stands";

  const Placement sized = *findPlacement(*state, untouched);
  for (int step = 0; step < 3; ++step) undo.undo();
  EXPECT_TRUE(state->placements().empty());
  EXPECT_FALSE(undo.canUndo()) << "the sizing is no step of its own";
  undo.redo();
  ASSERT_EQ(state->placements().size(), 1u);
  EXPECT_EQ(state->placements()[0], sized);
}

// A layout saved before a placed sticker's copy has landed still holds the sticker's image: its
// worker writes the copy, or waits for it, before reading the file.
TEST_F(StorageFixture, ALayoutSavedBeforeAPlacedStickersCopyLandsHoldsItsImage) {
  const auto before = launchWithTheCopiesStillToWrite();
  QSemaphore release;
  holdLibraryFileUntil(release);
  const auto released = qScopeGuard([&] { release.release(); });
  state->addSticker(stickerNamed("b").id, {50, 50}, {40, 40}, nullptr);
  state->sheetPreviewRenderer = [](const AppState&, int) {
    return [] { return std::optional<QByteArray>("preview"); };
  };
  const SessionDocument document = state->layoutSaveSnapshot().document();
  ASSERT_EQ(document.stickers.size(), 1u);
  EXPECT_EQ(document.stickers[0].imageData, before[1].image);
}

// The ending at a signal keeps a layout whose sticker was placed while the launch's batch of
// copies is under way (held here, as a slow disk holds it for many seconds): the keep writes the
// placed sticker's copy on its own worker rather than behind the batch on the bulk threads, and
// is done within the desktop's deadline.
TEST_F(StorageFixture, TheEndingsKeepOfAPlacedStickerWaitsBehindNoBatchOfTheLaunch) {
  const auto before = launchWithTheCopiesStillToWrite();
  HeldWorkers batch(bulkWorkPool());
  state->addSticker(stickerNamed("b").id, {50, 50}, {40, 40}, nullptr);
  const QFuture<LayoutRecovery::Kept> keeping = state->documentFiles().recovery().startKeeping();
  const bool keptWhileHeld =
      QTest::qWaitFor([&keeping] { return keeping.isFinished(); }, kEventWaitCapMs);
  batch.release();
  ASSERT_TRUE(keptWhileHeld) << "the keep waited for the launch's batch";
  const LayoutRecovery::Kept kept = keeping.result();
  ASSERT_TRUE(kept.path.has_value()) << kept.failure.toStdString();
  const SessionDocument document = SessionDocument::read(*kept.path);
  ASSERT_EQ(document.stickers.size(), 1u);
  EXPECT_EQ(document.stickers[0].imageData, before[1].image);
}

// The launch's batch of copies stops at the ending after the copies under way (held here, as a
// slow disk holds them): neither the keep nor the process's exit waits for a whole library's
// images, which the next launch writes again. Nothing is lost: the library file still holds them.
// The manager going at a quit stops it the same way.
TEST_F(StorageFixture, TheLaunchsBatchStopsAtTheEnding) {
  const auto before = restartWithTwoLargeImagesSaved();
  std::vector<QString> copies;
  {
    HeldWorkers batch(bulkWorkPool());
    finish(manager->loadOnLaunch());
    for (const char* name : {"a", "b"})
      copies.push_back(QString::fromStdString(*stickerNamed(name).fileURL));
    manager->stopLaunchImages();
  }
  // Waits for the loading worker, whose batch goes on once the threads are let go.
  manager.reset();
  for (const QString& copy : copies) EXPECT_FALSE(QFileInfo::exists(copy)) << copy.toStdString();
  restart();
  clearStickerPackagesDirectory();
  loadWithImages();
  EXPECT_EQ(summary(), before);
}

// A write of the library's own files cut off with an earlier run (the desktop ended it while a
// photo was stored, an image edited or the library saved) leaves its file under a temporary name:
// the next start removes it, and keeps the photos stored and what this run is writing.
TEST_F(StorageFixture, WhatAWriteCutOffWithAnEarlierRunLeftIsRemovedAtTheNextStart) {
  importTwoGroups();
  manager->saveAutoLibrary(*state);
  const auto before = summary();
  const QString photo = QString::fromStdString(*stickerNamed("cat").fileURL);
  ASSERT_EQ(QFileInfo(photo).absolutePath(), LibraryManager::libraryAssetsDirectory());
  std::vector<QString> cutOff;
  for (const QString& file : {photo, LibraryManager::libraryAssetsDirectory() + "/new.png",
                              LibraryManager::autoLibraryURL(),
                              LibraryManager::applicationFolder() + "/cat-1A2B3C4D.png"}) {
    cutOff.push_back(stagedFileName(file));
    writeBytes(cutOff.back(), "half");
    QFile written(cutOff.back());
    ASSERT_TRUE(written.open(QIODevice::ReadWrite));
    ASSERT_TRUE(written.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                    QFileDevice::FileModificationTime));
  }
  const QString underWay = stagedFileName(LibraryManager::libraryAssetsDirectory() + "/dog.jpg");
  writeBytes(underWay, "half");

  restart();
  loadWithImages();
  for (const QString& file : cutOff) EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
  EXPECT_TRUE(QFileInfo::exists(underWay)) << "a write under way lost its file";
  EXPECT_EQ(fileBytes(photo), before.front().image) << "a photo stored was lost";
  EXPECT_EQ(summary(), before);
}

// Each copy is written once, whoever asks first, at the name its sticker was given, even
// when a file of that name was written meanwhile beside it (as a package holding the same
// sticker would).
TEST_F(StorageFixture, LaunchCopiesAreWrittenWhenAskedForAtTheNamesTheirStickersHave) {
  saveTwoLargeImages();
  const auto before = summary();
  manager->saveAutoLibrary(*state);
  clearStickerPackagesDirectory();
  const LibraryIndex index = LibraryIndex::read(LibraryManager::autoLibraryURL(), std::nullopt);
  ASSERT_EQ(index.imageCount(), 2u);
  const std::string a = *index.groups[0].stickers[0].fileURL;
  const std::string b = *index.groups[0].stickers[1].fileURL;
  Sticker elsewhere = index.groups[0].stickers[0];
  elsewhere.fileURL = "/not/a/copy.png";
  const QString impostor =
      stickerPackagesDirectory() + u'/' + QFileInfo(QString::fromStdString(b)).fileName();
  writeBytes(impostor, "other bytes");

  const std::vector<Sticker> placed{elsewhere, index.groups[0].stickers[1]};
  index.writeImagesOf(placed);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(a)));
  EXPECT_EQ(fileBytes(QString::fromStdString(b)), before[1].image);

  QFile::remove(QString::fromStdString(b));
  index.writeImages(0, index.imageCount());
  EXPECT_EQ(fileBytes(QString::fromStdString(a)), before[0].image);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(b))) << "written twice";
  EXPECT_EQ(fileBytes(impostor), "other bytes");
}

// On a full disk the launch copies stop part of the way. Nothing saves the library until they
// are all in place: saved now, their stickers would be written without images, over the only
// file that still holds them. The user is told why, and they are tried again until written.
TEST_F(StorageFixture, LaunchCopiesThatFailAreTriedAgainAndNoSaveLosesTheirImages) {
  auto before = restartWithTwoLargeImagesSaved();
  const QByteArray saved = fileBytes(LibraryManager::autoLibraryURL());
  {
    const FileSizeLimit fullDisk(4096);  // the images are some 80 KB each
    dialogs.alertAnswers = {{}, {}, {}};
    finish(manager->loadOnLaunch());
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialogs.alerts.size() == 1; }, kEventWaitCapMs));
    EXPECT_TRUE(dialogs.alerts[0].message.startsWith(
        "2 images of the library could not be written to Glimra\u2019s folder \u201C" +
        stickerPackagesDirectory() + "/Library\u201D."))
        << dialogs.alerts[0].message.toStdString();
    EXPECT_TRUE(manager->isWritingLaunchImages());

    manager->renameSticker(stickerNamed("a").id, "Tom", nullptr);
    advanceAndSave(LibraryAutoSaver::kQuietDelay);
    EXPECT_EQ(fileBytes(LibraryManager::autoLibraryURL()), saved) << "the autosave waits";

    // Save Library..., a package export and the save at quit refuse, each saying why. The
    // library's refusal counts the missing images of every group and names the folder that
    // has no room, which is not the one the user chose.
    state->updateLibrary([](std::vector<StickerGroup>& groups) {
      StickerGroup second = groups.at(0);
      second.id = Uuid::random();
      second.name = "Second";
      second.stickers.erase(second.stickers.begin());
      groups.at(0).stickers.pop_back();
      groups.push_back(second);
    });
    dialogs.saveAnswers = {input("Mine"), input("Tom")};
    finish(manager->saveLibrary(std::nullopt));
    manager->exportStickerPackage(stickerNamed("Tom"), std::nullopt);
    const std::optional<QString> atQuit = manager->saveUnsavedLibrary();
    ASSERT_EQ(dialogs.alerts.size(), 3u);
    EXPECT_TRUE(dialogs.alerts[1].message.startsWith(
        "The library was not saved: 2 images of the library could not be written to Glimra\u2019s "
        "folder \u201C" +
        stickerPackagesDirectory() + "/Library\u201D."))
        << dialogs.alerts[1].message.toStdString();
    for (const QString& refusal : {dialogs.alerts[2].message, atQuit.value_or("")}) {
      EXPECT_TRUE(refusal.contains("was not saved")) << refusal.toStdString();
    }
    EXPECT_FALSE(manager->externalLibraryURL());
    EXPECT_FALSE(QFileInfo::exists(input("Mine.glimlib")));
    EXPECT_FALSE(QFileInfo::exists(input("Tom.glim")));
    EXPECT_EQ(fileBytes(LibraryManager::autoLibraryURL()), saved);
  }

  // With room again, the next try writes them, and the save held back follows.
  clock.advance(LibraryAutoSaver::kRetryDelay);
  waitForLaunchImages();
  advanceAndSave(LibraryAutoSaver::kQuietDelay);
  EXPECT_NE(fileBytes(LibraryManager::autoLibraryURL()), saved);
  EXPECT_EQ(dialogs.alerts.size(), 3u);
  restart();
  clearStickerPackagesDirectory();
  loadWithImages();
  before[0].sticker = "Tom";
  before[1].group = "Second";
  EXPECT_EQ(summary(), before);
}

// The alert that copies failed waits for the user; the copies are tried again meanwhile, so
// room made while it is open is used at once.
TEST_F(StorageFixture, LaunchCopiesAreTriedAgainWhileTheirAlertIsOpen) {
  restartWithTwoLargeImagesSaved();
  std::optional<FileSizeLimit> fullDisk(std::in_place, 4096);
  dialogs.alertAnswers = {{}};
  bool writtenWhileOpen = false;
  dialogs.duringAlert = {QStringLiteral("of the library could not be written"), [&] {
                           fullDisk.reset();
                           clock.advance(LibraryAutoSaver::kRetryDelay);
                           writtenWhileOpen =
                               QTest::qWaitFor([this] { return !manager->isWritingLaunchImages(); },
                                               kEventWaitCapMs);
                         }};
  finish(manager->loadOnLaunch());
  ASSERT_TRUE(QTest::qWaitFor([this] { return dialogs.alerts.size() == 1; }, kEventWaitCapMs));
  EXPECT_TRUE(writtenWhileOpen);
}

// Only the stickers still in the library hold its saves back: one the user removed is saved by
// nothing.
TEST_F(StorageFixture, ARemovedStickerWhoseCopyFailedHoldsNothingBack) {
  restartWithTwoLargeImagesSaved();
  const FileSizeLimit fullDisk(4096);
  dialogs.alertAnswers = {{}};
  finish(manager->loadOnLaunch());
  ASSERT_TRUE(QTest::qWaitFor([this] { return dialogs.alerts.size() == 1; }, kEventWaitCapMs));
  for (const Uuid id : {stickerNamed("a").id, stickerNamed("b").id}) manager->removeSticker(id);
  clock.advance(LibraryAutoSaver::kRetryDelay);
  waitForLaunchImages();
}

// A sync tool may touch the library file, rewrite it in place, or cut it short, while the launch
// decodes its images from it. A file that still holds the same bytes gives them all; otherwise
// each image that is gone is missing, never given up: it counts against every save and is
// read again once the file holds it again.
TEST_F(StorageFixture, ALibraryFileChangedInPlaceDuringTheLaunchLosesNoImage) {
  saveTwoLargeImages();
  manager->saveAutoLibrary(*state);
  const QString path = LibraryManager::autoLibraryURL();
  const QByteArray whole = fileBytes(path);
  const QDateTime written = QFileInfo(path).lastModified();
  const auto later = [&](QFile& file) {
    file.setFileTime(written.addSecs(1), QFileDevice::FileModificationTime);
  };
  struct Case {
    const char* name;
    std::function<void(QFile&)> change;
    // The images the file no longer holds as they were.
    std::size_t gone;
  };
  const Case cases[] = {
      {"touched", later, 0},
      {"rewritten with the same bytes",
       [&](QFile& file) {
         file.write(whole);
         later(file);
       },
       0},
      // The first image lies whole in the first half.
      {"cut short", [&](QFile& file) { file.resize(whole.size() / 2); }, 1},
      {"cut to nothing", [](QFile& file) { file.resize(0); }, 2},
      {"rewritten with other images",
       [&](QFile& file) {
         QByteArray other = whole;
         for (qsizetype at = other.indexOf("\"imageData\""); at >= 0;
              at = other.indexOf("\"imageData\"", at + 1)) {
           other[at + 20] = other[at + 20] == 'A' ? 'B' : 'A';
         }
         file.write(other);
         later(file);
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(path, whole);
    clearStickerPackagesDirectory();
    const LibraryIndex index = LibraryIndex::read(path, std::nullopt);
    ASSERT_EQ(index.imageCount(), 2u);
    {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      c.change(file);
    }
    const std::vector<Sticker>& stickers = index.groups.at(0).stickers;
    const auto inPlace = [&] {
      return std::ranges::all_of(stickers, [](const Sticker& sticker) {
        return QFileInfo::exists(QString::fromStdString(*sticker.fileURL));
      });
    };
    if (c.gone == 0) {
      EXPECT_FALSE(index.writeImages(0, index.imageCount()));
      EXPECT_TRUE(inPlace());
      continue;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
      const LibraryIndex::Shortfall missing =
          attempt == 0 ? index.writeImages(0, index.imageCount()) : index.writeImagesOf(stickers);
      EXPECT_EQ(missing.count, c.gone) << "still to write";
      EXPECT_TRUE(missing.reason.find("changed while it was read") != std::string::npos)
          << missing.reason;
      // No try takes them from a file that no longer holds them: the alert says what the
      // user can do rather than that Glimra keeps trying.
      const std::string alert = missing.launchAlert();
      EXPECT_EQ(alert.find("keeps trying"), std::string::npos) << alert;
      EXPECT_NE(alert.find("put back a copy of the library as it was"), std::string::npos);
    }
    // Put back as it was (a sync tool's second thought), the file gives them.
    writeBytes(path, whole);
    EXPECT_FALSE(index.writeImagesOf(stickers));
    EXPECT_TRUE(inPlace());
    for (const Sticker& sticker : stickers) {
      EXPECT_FALSE(fileBytes(QString::fromStdString(*sticker.fileURL)).isEmpty());
    }
  }
}

// The library files beside the automatic one that a launch or a save kept out of its way.
QStringList filesKeptAside() {
  const QFileInfo automatic(LibraryManager::autoLibraryURL());
  QStringList kept = automatic.dir().entryList({automatic.completeBaseName() + " *.glimlib"});
  for (QString& name : kept) name = automatic.dir().filePath(name);
  return kept;
}

// A sync tool may leave the library file as a newer version while the launch writes its images:
// the texts are no longer where they were read. The next try, or the save at quit, reads the
// file again from its start and takes the images from it, so the stickers show them again and
// the changes made since the launch are saved, not refused until the quit loses them; the newer
// version itself is kept beside.
TEST_F(StorageFixture, ALibraryFileThatSettlesToOtherBytesIsReadAgain) {
  saveTwoLargeImages();
  const QString path = LibraryManager::autoLibraryURL();
  const std::vector<Summary> before = summary();
  manager->saveAutoLibrary(*state);
  const QByteArray saved = fileBytes(path);
  // The version another computer wrote: a sticker renamed there moves every text after it; or
  // a sticker given another image there.
  const auto newerVersion = [&](const std::function<void()>& change) {
    const std::vector<StickerGroup> groups = state->library().groups();
    change();
    const QString newer = input("newer.glimlib");
    LibraryAutoSaver::write(LibraryManager::groupsForSaving(*state), newer);
    state->setLibrary(StickerLibrary(groups));
    return fileBytes(newer);
  };
  const QByteArray renamedThere = newerVersion([&] {
    manager->renameSticker(stickerNamed("a").id, "a, as renamed on the laptop", nullptr);
  });
  const QString otherImage =
      writeImage(input("other.png"), discOnTransparent(120, 90, Qt::blue), "png");
  const QByteArray otherImageThere = newerVersion([&] {
    const Uuid id = stickerNamed("a").id;
    state->updateLibrary([&](std::vector<StickerGroup>& groups) {
      for (Sticker& sticker : groups.at(0).stickers) {
        if (sticker.id == id) sticker.fileURL = otherImage.toStdString();
      }
    });
  });
  ASSERT_NE(renamedThere.size(), saved.size());

  struct Case {
    const char* name;
    const QByteArray& newer;
    // The image of "a" the library holds in the end.
    QByteArray imageOfA;
    bool atQuit;
  };
  const Case cases[] = {
      {"renamed there, at the next try", renamedThere, before[0].image, false},
      {"renamed there, at the quit", renamedThere, before[0].image, true},
      {"another image there, at the next try", otherImageThere, fileBytes(otherImage), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(path, saved);
    restart();
    clearStickerPackagesDirectory();
    dialogs.alerts.clear();
    {
      // The copies stop on a full disk, so that the file changes before they are written.
      const FileSizeLimit fullDisk(4096);
      dialogs.alertAnswers = {{}};
      finish(manager->loadOnLaunch());
      ASSERT_TRUE(QTest::qWaitFor([this] { return dialogs.alerts.size() == 1; }, kEventWaitCapMs));
    }
    writeBytes(path, c.newer);
    manager->renameSticker(stickerNamed("b").id, "Tom", nullptr);
    dialogs.alertAnswers = {{}};
    if (c.atQuit) {
      EXPECT_EQ(manager->saveUnsavedLibrary(), std::nullopt);
    } else {
      clock.advance(LibraryAutoSaver::kRetryDelay);
      waitForLaunchImages();
      advanceAndSave(LibraryAutoSaver::kQuietDelay);
    }
    EXPECT_FALSE(manager->autoSaver().hasUnsavedChanges());
    // The newer version is not the library's to write over: it is kept, and the user told.
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialogs.alerts.size() == 2; }, kEventWaitCapMs));
    const QStringList kept = filesKeptAside();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(fileBytes(kept.front()), c.newer);
    EXPECT_TRUE(dialogs.alerts.back().message.contains(kept.front()));
    QFile::remove(kept.front());

    std::vector<Summary> expected = before;
    expected[0].image = c.imageOfA;
    expected[1].sticker = "Tom";
    EXPECT_EQ(summary(), expected) << "the stickers show their images";
    restart();
    clearStickerPackagesDirectory();
    loadWithImages();
    EXPECT_EQ(summary(), expected) << "the changes since the launch are saved";
  }
}

// A sync tool touching the library file, or writing the same bytes over it, while the launch or
// Load Library... reads it costs nothing: every sticker comes with its image.
TEST_F(StorageFixture, ALibraryFileTouchedOrRewrittenAsItIsReadLoadsWhole) {
  const std::vector<Summary> before = restartWithTwoLargeImagesSaved();
  const QString automatic = LibraryManager::autoLibraryURL();
  const QByteArray whole = fileBytes(automatic);
  const auto touch = [](const QByteArray& native) { ::utimensat(AT_FDCWD, native, nullptr, 0); };
  const auto rewrite = [&whole](const QByteArray& native) {
    QFile file(QFile::decodeName(native));
    if (file.open(QIODevice::WriteOnly)) file.write(whole);
  };
  struct Case {
    const char* name;
    bool atLaunch;
    std::function<void(const QByteArray&)> change;
  };
  const Case cases[] = {
      {"touched at the launch", true, touch},
      {"rewritten at the launch", true, rewrite},
      {"touched during Load Library...", false, touch},
      {"rewritten during Load Library...", false, rewrite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    clearStickerPackagesDirectory();
    writeBytes(automatic, whole);
    const QString path = c.atLaunch ? automatic : input("Mine.glimlib");
    if (!c.atLaunch) writeBytes(path, whole);
    {
      const ChangeWhenRead change(path, c.change);
      if (c.atLaunch) {
        dialogs.alerts.clear();
        dialogs.alertAnswers = {{}};
        finish(manager->loadOnLaunch());
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return !manager->isWritingLaunchImages() || !dialogs.alerts.empty(); },
            kEventWaitCapMs));
        // An image read while the file was cut short for its rewrite is read again, once the
        // retry is due: it falls due only when the rewrite has ended, as a sync tool's would
        // long before, so that on a slow disk it never meets the file still cut short.
        if (!dialogs.alerts.empty()) {
          EXPECT_TRUE(dialogs.alerts[0].message.contains("Glimra reads the file again"));
          dialogs.alerts.clear();
          ASSERT_TRUE(QTest::qWaitFor([&change] { return change.changed(); }, kEventWaitCapMs));
          clock.advance(LibraryAutoSaver::kRetryDelay);
          waitForLaunchImages();
        }
        dialogs.alertAnswers.clear();
      } else {
        dialogs.openAnswers = {{path}};
        finish(manager->loadLibrary());
      }
      EXPECT_TRUE(QTest::qWaitFor([&change] { return change.changed(); }, kEventWaitCapMs));
    }
    EXPECT_EQ(summary(), before);
    for (const Alert& alert : dialogs.alerts) ADD_FAILURE() << alert.message.toStdString();
  }
}

// Another program may put its own file where the library is kept after Glimra read it (a sync
// tool finishing the copy a launch found half-written, a backup restored): the next save keeps
// that file beside under a name of its own and says so, rather than write over it. The same
// file touched, or written again as it was, is still the library's own and is simply saved.
TEST_F(StorageFixture, ALibraryFileAnotherProgramPutInPlaceIsKeptNotWrittenOver) {
  const std::vector<Summary> before = restartWithTwoLargeImagesSaved();
  const QString automatic = LibraryManager::autoLibraryURL();
  const QByteArray whole = fileBytes(automatic);
  const QByteArray another = [&] {
    QByteArray bytes = whole;
    bytes.replace("\"name\": \"a\"", "\"name\": \"z\"");
    return bytes;
  }();
  ASSERT_NE(another, whole);
  writeImage(input("Mine/c.png"), discOnTransparent(40, 30), "png");
  struct Case {
    const char* name;
    QByteArray atLaunch;  // what the launch finds
    std::function<void()> change;
    std::optional<QByteArray> kept;
  };
  const Case cases[] = {
      {"rewritten with other bytes", whole, [&] { writeBytes(automatic, another); }, another},
      {"touched", whole, [&] { ::utimensat(AT_FDCWD, QFile::encodeName(automatic), nullptr, 0); },
       std::nullopt},
      {"rewritten with the same bytes", whole, [&] { writeBytes(automatic, whole); }, std::nullopt},
      {"finished after the launch set it aside half-written", whole.left(whole.size() / 2),
       [&] { writeBytes(automatic, whole); }, whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& kept : filesKeptAside()) QFile::remove(kept);
    restart();
    clearStickerPackagesDirectory();
    writeBytes(automatic, c.atLaunch);
    dialogs.alerts.clear();
    dialogs.alertAnswers = {{}, {}};
    loadWithImages();
    const std::size_t launchAlerts = dialogs.alerts.size();
    const QStringList setAsideAtLaunch = filesKeptAside();
    c.change();
    finish(manager->importFolder(input("Mine"), *state));
    advanceAndSave(LibraryAutoSaver::kQuietDelay);
    EXPECT_FALSE(manager->autoSaver().hasUnsavedChanges());
    QStringList kept = filesKeptAside();
    for (const QString& atLaunch : setAsideAtLaunch) kept.removeAll(atLaunch);
    if (c.kept) {
      ASSERT_EQ(kept.size(), 1);
      EXPECT_EQ(fileBytes(kept.front()), *c.kept);
      ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.alerts.size() == launchAlerts + 1; },
                                  kEventWaitCapMs));
      EXPECT_TRUE(dialogs.alerts.back().message.contains(kept.front()));
    } else {
      EXPECT_TRUE(kept.isEmpty());
      EXPECT_EQ(dialogs.alerts.size(), launchAlerts);
    }
    restart();
    loadWithImages();
    EXPECT_TRUE(std::ranges::count(groupNames(), "Mine") == 1) << "the library was saved";
  }
}

// A save of a large library takes seconds, and a sync tool may put its version in place while
// it writes: the look just before the written file is renamed into place finds that version,
// keeps it beside and says so, for the automatic library as for the user's own.
TEST_F(StorageFixture, AVersionPutInPlaceWhileTheLibraryIsWrittenIsKept) {
  startFromTheSavedLibrary();
  for (const bool own : {false, true}) {
    SCOPED_TRACE(own ? "the user's own library" : "the automatic library");
    const QString file = libraryFileInUse(own);
    OwnedFile& owned = manager->libraryFile().ownedFile();
    // The written file is whole beside its target: what another program does now is found by
    // nothing but a look just before the rename.
    owned.atMoments({.beforePlace = [&] {
      ASSERT_EQ(stagedFilesOf(file).size(), 1);
      renameTheirsTo(file);
    }});
    manager->renameSticker(stickerNamed("cat").id, "Tom", nullptr);
    dialogs.alerts.clear();
    dialogs.alertAnswers = {{}};

    saveLibraryInUse(own);
    owned.atMoments({});
    const QFileInfo info(file);
    const QStringList kept = info.dir().entryList({info.completeBaseName() + " *.glimlib"});
    ASSERT_EQ(kept.size(), 1);
    const QString keptAs = info.dir().filePath(kept[0]);
    EXPECT_EQ(fileBytes(keptAs), theirs);
    EXPECT_TRUE(fileBytes(file).contains("\"name\": \"Tom\"")) << "the library was saved";
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs.alerts.empty(); }, kEventWaitCapMs));
    EXPECT_EQ(dialogs.alerts[0].message,
              "\u201C" + info.fileName() +
                  "\u201D was changed by another program. That file was kept as \u201C" + keptAs +
                  "\u201D and what Glimra shows was saved in its place.");
    QFile::remove(keptAs);
    manager->renameSticker(stickerNamed("Tom").id, "cat", nullptr);
  }
}

// However the moments of a save fall, a version another program renames into place is never
// written over: while the file that was there (touched by a sync tool, so read whole for its
// digest) is read, just before the written file is put in place, and just after, before Glimra
// notes what it wrote. Once the next save has been made it is kept beside, and said, for the
// automatic library as for the user's own.
TEST_F(StorageFixture, AVersionRenamedInAtAnyMomentOfALibrarySaveIsKept) {
  startFromTheSavedLibrary();
  for (const bool own : {false, true}) {
    const QString file = libraryFileInUse(own);
    OwnedFile& owned = manager->libraryFile().ownedFile();
    const auto putTheirs = [&] { renameTheirsTo(file); };
    const auto save = [&](const std::string& from, const QString& to) {
      manager->renameSticker(stickerNamed(from).id, to, nullptr);
      saveLibraryInUse(own);
    };
    const std::pair<const char*, OwnedFile::Moments> moments[] = {
        {"while the file touched is read for its digest", {.whileDigestRead = putTheirs}},
        {"between the look and the placing", {.beforePlace = putTheirs}},
        {"right after the placing", {.afterPlace = putTheirs}},
    };
    for (const auto& [name, moment] : moments) {
      SCOPED_TRACE(std::string(own ? "the user's own library, " : "the automatic library, ") +
                   name);
      // Touched (a time of its own, whatever the clock's grain): the same bytes under a new stamp.
      const struct timespec touched[2] = {{0, UTIME_OMIT}, {1'600'000'000, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file), touched, 0), 0);
      dialogs.alerts.clear();
      dialogs.alertAnswers = {{}, {}};
      owned.atMoments(moment);
      save("cat", "Tom");
      owned.atMoments({});
      save("Tom", "cat");

      const QFileInfo info(file);
      const QStringList kept = info.dir().entryList({info.completeBaseName() + " *.glimlib"});
      EXPECT_TRUE(fileBytes(file).contains("\"name\": \"cat\"")) << "the library was saved";
      EXPECT_EQ(kept.size(), 1) << "theirs written over";
      if (kept.size() == 1) {
        const QString keptAs = info.dir().filePath(kept[0]);
        EXPECT_EQ(fileBytes(keptAs), theirs);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !dialogs.alerts.empty(); }, kEventWaitCapMs));
        EXPECT_EQ(dialogs.alerts.size(), 1u);
        EXPECT_TRUE(!dialogs.alerts.empty() && dialogs.alerts[0].message.contains(keptAs));
      }
      for (const QString& aside : kept) QFile::remove(info.dir().filePath(aside));
    }
  }
}

// A library left with nothing to keep removes its file, and a version another program renames
// there just before is not removed with it: it is kept beside, and said.
TEST_F(StorageFixture, AVersionRenamedInJustBeforeAnEmptyLibraryIsRemovedIsKept) {
  startFromTheSavedLibrary();
  const QString file = LibraryManager::autoLibraryURL();
  manager->libraryFile().ownedFile().atMoments({.beforePlace = [&] { renameTheirsTo(file); }});
  dialogs.alertAnswers = {{}};
  state->setLibrary({});
  advanceAndSave(LibraryAutoSaver::kQuietDelay);
  manager->libraryFile().ownedFile().atMoments({});

  EXPECT_FALSE(QFileInfo::exists(file));
  const QFileInfo info(file);
  const QStringList kept = info.dir().entryList({info.completeBaseName() + " *.glimlib"});
  ASSERT_EQ(kept.size(), 1) << "theirs removed";
  EXPECT_EQ(fileBytes(info.dir().filePath(kept[0])), theirs);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs.alerts.empty(); }, kEventWaitCapMs));
  EXPECT_TRUE(dialogs.alerts[0].message.contains(kept[0]));
}

// The user's own library file, however Glimra came to hold it, may be replaced by another
// program's version meanwhile (a sync tool finishing its copy): the next save to it keeps that
// version beside and says where. The same bytes written again are simply saved over.
TEST_F(StorageFixture, AnExternalLibraryAnotherProgramPutInPlaceIsKeptNotWrittenOver) {
  importTwoGroups();
  const QString mine = input("Mine.glimlib");
  enum class Road { loaded, atLaunch, savedAs };
  const std::pair<Road, const char*> roads[] = {
      {Road::loaded, "Load Library..."},
      {Road::atLaunch, "loaded at launch"},
      {Road::savedAs, "Save Library..."},
  };
  for (const auto& [road, name] : roads) {
    for (const bool otherBytes : {true, false}) {
      SCOPED_TRACE(std::string(name) + (otherBytes ? ", other bytes" : ", the same bytes"));
      for (const QString& file : QDir(input("")).entryList({"Mine*.glimlib"}))
        QFile::remove(input(file));
      if (road == Road::savedAs) {
        dialogs.saveAnswers.push_back(mine);
        finish(manager->saveLibrary(std::nullopt));
      } else {
        LibraryFileWriter().write(LibraryManager::groupsForSaving(*state), mine);
      }
      if (road == Road::loaded) {
        dialogs.openAnswers.push_back({mine});
        dialogs.alertAnswers.push_back({});  // the library in use is replaced
        finish(manager->loadLibrary());
      } else if (road == Road::atLaunch) {
        defaults.setBytes(LibraryManager::externalBookmarkKey, mine.toUtf8());
        restart();
        finish(manager->loadOnLaunch());
      }
      ASSERT_EQ(manager->externalLibraryURL(), mine);
      QByteArray another = fileBytes(mine);
      if (otherBytes) another.replace("\"name\": \"cat\"", "\"name\": \"Tom\"");
      writeBytes(mine, another);
      manager->renameSticker(stickerNamed("dog").id, "Rex", nullptr);
      dialogs.alerts.clear();
      dialogs.alertAnswers = {{}};

      EXPECT_TRUE(manager->saveExternalLibrary());
      const QStringList kept = QDir(input("")).entryList({"Mine *.glimlib"});
      if (otherBytes) {
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(fileBytes(input(kept[0])), another);
        ASSERT_EQ(dialogs.alerts.size(), 1u);
        EXPECT_TRUE(dialogs.alerts[0].message.contains(input(kept[0])));
      } else {
        EXPECT_TRUE(kept.isEmpty());
        EXPECT_TRUE(dialogs.alerts.empty());
      }
      EXPECT_TRUE(fileBytes(mine).contains("\"name\": \"Rex\"")) << "the library was saved";
      manager->renameSticker(stickerNamed("Rex").id, "dog", nullptr);
    }
  }
}

TEST_F(StorageFixture, AFileThatIsNotALibraryIsNamedAsSuch) {
  for (const char* text :
       {"{ not json", "[1, 2, 3]", "{\"groups\": 5}", "{\"schemaVersion\": \"x\"}", ""}) {
    SCOPED_TRACE(text);
    writeBytes(input("bad.glimlib"), text);
    try {
      LibraryFileReader::read(input("bad.glimlib"));
      ADD_FAILURE() << "read";
    } catch (const json::DecodeError& error) {
      EXPECT_EQ(std::string(error.what()), "\u201Cbad.glimlib\u201D is not a Glimra library.");
    }
  }
}

// Bytes that a careless program could leave after a library, quotes and braces among them.
QByteArray randomBytes() {
  QRandomGenerator random(14);
  QByteArray bytes(300, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random.bounded(256));
  return bytes;
}

// A whole library followed by bytes another program appended is the user's library with
// something stuck to its end, whatever they are: it reads whole, and the reader says how many
// bytes of the file were left (an image in them counts in full).
TEST_F(StorageFixture, ALibraryFollowedByStrayBytesReadsWhole) {
  saveTwoLargeImages();
  manager->saveAutoLibrary(*state);
  const QByteArray saved = fileBytes(LibraryManager::autoLibraryURL());
  const json::Ordered whole =
      LibraryFileReader::read(LibraryManager::autoLibraryURL()).package.toJson();
  ASSERT_TRUE(randomBytes().contains('"') && randomBytes().contains('}'));
  for (const QByteArray& stray :
       {QByteArray("x"), QByteArray("\0\0\0\0", 4), QByteArray("echo hello\n"), QByteArray("]}"),
        QByteArray("\""), QByteArray("\"name\"\n"), randomBytes(), QByteArray("{\"a\": 1}"),
        saved}) {
    SCOPED_TRACE(stray.left(16).toStdString());
    writeBytes(input("Mine.glimlib"), saved + stray);
    const LibraryFileReader file = LibraryFileReader::read(input("Mine.glimlib"));
    EXPECT_EQ(file.package.toJson(), whole);
    EXPECT_EQ(file.strayBytes.count, stray.size());
    EXPECT_EQ(file.strayBytes.first, stray.left(16).toStdString());
  }
}

// What is refused says what is wrong in words the user knows: a library cut short or broken
// inside is damaged (never read in part, even where a library seems to end early), one of a
// later format comes from a newer version.
TEST_F(StorageFixture, ARefusedLibraryFileSaysWhatIsWrong) {
  importTwoGroups();
  manager->saveAutoLibrary(*state);
  const QByteArray saved = fileBytes(LibraryManager::autoLibraryURL());
  QByteArray closedEarly = saved;
  closedEarly.replace(",\n  \"schemaVersion\"", "}\n  \"schemaVersion\"");
  QByteArray closedBeforeAComma = saved;
  closedBeforeAComma.replace(",\n  \"schemaVersion\"", "},\n  \"schemaVersion\"");
  QByteArray closedInPlaceOfAQuote = saved;
  closedInPlaceOfAQuote.replace(",\n  \"schemaVersion\"", ",\n  }schemaVersion\"");
  QByteArray garbled = saved;
  garbled.replace("\"name\": \"Pets\"", "\"name\": \"Pe\"ts\"");
  const std::string cutShort =
      "\u201Cbad.glimlib\u201D is damaged: it breaks off before the end of the library.";
  const std::string broken =
      "\u201Cbad.glimlib\u201D is damaged: part of the library in it is garbled.";
  struct Case {
    const char* name;
    QByteArray text;
    std::string message;
  };
  for (const Case& c :
       {Case{"last byte cut", saved.chopped(1), cutShort},
        Case{"cut in half", saved.left(saved.size() / 2), cutShort},
        Case{"closed early, the rest after it", closedEarly, broken},
        Case{"closed early before a comma", closedBeforeAComma, broken},
        Case{"closed early in place of a key's quote", closedInPlaceOfAQuote, broken},
        Case{"a quote inside a name", garbled, broken},
        Case{"newer", "{\"schemaVersion\": 2, \"groups\": {\"Pets\": []}}",
             "\u201Cbad.glimlib\u201D was saved by a newer version of Glimra and cannot be read "
             "by this one."}}) {
    SCOPED_TRACE(c.name);
    writeBytes(input("bad.glimlib"), c.text);
    try {
      LibraryFileReader::read(input("bad.glimlib"));
      ADD_FAILURE() << "read";
    } catch (const json::DecodeError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

// Whatever follows a whole library (a second library appended by a sync tool's merge, say), the
// launch reads it, keeps the file whole under a dated name beside it, tells of the bytes and of
// that file once, and saves the library without them, the automatic library as the user's own;
// the next start has nothing to tell.
TEST_F(StorageFixture, ALibraryFileWithStrayBytesLoadsAtLaunchAndIsSavedWithoutThem) {
  importTwoGroups();
  const auto before = summary();
  manager->saveAutoLibrary(*state);
  const QByteArray saved = fileBytes(LibraryManager::autoLibraryURL());
  const QString mine = input("Mine.glimlib");
  struct Case {
    const char* name;
    QByteArray stray;
    QString told;  // after the file's name
  };
  const QString oneByte = QStringLiteral(
      " ends with 1 byte (\u201C%1\u201D) that is not part of the library. The library was "
      "read in full; the byte is left out when the library is next saved.");
  const QString bytes = QStringLiteral(
      " ends with %1 bytes that are not part of the library. The library was read in full; the "
      "bytes are left out when the library is next saved.");
  const QByteArray secondObject = "{\"schemaVersion\": 1, \"groups\": []}\n";
  for (const bool own : {false, true}) {
    for (const Case& c :
         {Case{"one byte", "x", oneByte.arg("x")}, Case{"a quote", "\"", oneByte.arg("\"")},
          Case{"random bytes", randomBytes(), bytes.arg(randomBytes().size())},
          Case{"a second object", secondObject, bytes.arg(secondObject.size())},
          Case{"a second library", saved, bytes.arg(saved.size())}}) {
      SCOPED_TRACE(std::string(own ? "the user's own library, " : "the automatic library, ") +
                   c.name);
      const QString path = own ? mine : LibraryManager::autoLibraryURL();
      writeBytes(path, saved + c.stray);
      if (own) {
        defaults.setBytes(LibraryManager::externalBookmarkKey, mine.toUtf8());
      } else {
        defaults.remove(LibraryManager::externalBookmarkKey);
      }
      restart();
      dialogs.alerts.clear();
      dialogs.alertAnswers.push_back({});
      loadWithImages();
      EXPECT_EQ(summary(), before);
      EXPECT_TRUE(QTest::qWaitFor([this] { return !dialogs.alerts.empty(); }, kEventWaitCapMs));
      const QFileInfo info(path);
      const QStringList kept =
          info.dir().entryList({info.completeBaseName() + " *.glimlib"}, QDir::Files);
      ASSERT_EQ(kept.size(), 1);
      const QString keptAs = info.dir().filePath(kept[0]);
      EXPECT_EQ(fileBytes(keptAs), saved + c.stray) << "kept whole";
      ASSERT_EQ(dialogs.alerts.size(), 1u);
      EXPECT_EQ(dialogs.alerts[0].message, "\u201C" + info.fileName() + "\u201D" + c.told +
                                               " The whole file was kept as \u201C" + kept[0] +
                                               "\u201D in \u201C" + info.absolutePath() +
                                               "\u201D.");
      advanceAndSave(LibraryAutoSaver::kQuietDelay);
      EXPECT_EQ(LibraryFileReader::read(path).strayBytes.count, 0) << "saved without them";
      EXPECT_FALSE(manager->isDirty());
      EXPECT_EQ(fileBytes(keptAs), saved + c.stray) << "still whole after the save";
      EXPECT_EQ(info.dir().entryList({info.completeBaseName() + " *.glimlib"}, QDir::Files), kept)
          << "nothing else set aside";

      restart();
      loadWithImages();
      QCoreApplication::processEvents();
      EXPECT_EQ(manager->externalLibraryURL(), own ? std::optional(mine) : std::nullopt);
      EXPECT_EQ(summary(), before);
      EXPECT_EQ(dialogs.alerts.size(), 1u) << "told once";
      QFile::remove(keptAs);
    }
  }
}

// A library with bytes after it that no save can rewrite (the user's own file made read-only,
// or on a read-only share) is kept whole once, not at every start, and the user hears of it
// once, in one alert: no save is tried that could only fail. Also where the file system has
// no second names, so that each copy would be the whole file.
TEST_F(StorageFixture, AReadOnlyLibraryWithStrayBytesIsKeptOnceAndToldOnce) {
  importTwoGroups();
  manager->saveAutoLibrary(*state);
  const QByteArray saved = fileBytes(LibraryManager::autoLibraryURL());
  const QString mine = input("Mine.glimlib");
  const QFileInfo info(mine);
  for (const bool links : {true, false}) {
    SCOPED_TRACE(links ? "a second name" : "a copy, on a stick");
    std::optional<testing::RefusedRenames> stick;
    if (!links) stick.emplace(info.absolutePath());
    writeBytes(mine, saved + "x");
    ASSERT_EQ(::chmod(QFile::encodeName(mine).constData(), 0444), 0);
    defaults.setBytes(LibraryManager::externalBookmarkKey, mine.toUtf8());
    dialogs.alerts.clear();
    // More than is asked for: an unscripted alert would end the program, not fail the test.
    dialogs.alertAnswers = {{}, {}, {}, {}, {}, {}};
    for (int start = 0; start < 3; ++start) {
      restart();
      loadWithImages();
      QTest::qWait(0);
      settleLibraryWrites();
    }
    EXPECT_EQ(manager->externalLibraryURL(), std::optional(mine));
    const QStringList kept = info.dir().entryList({"Mine *.glimlib"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(fileBytes(info.dir().filePath(kept[0])), saved + "x") << "kept whole";
    EXPECT_EQ(fileBytes(mine), saved + "x") << "left as it is";
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].message,
              "\u201CMine.glimlib\u201D ends with 1 byte (\u201Cx\u201D) that is not part of "
              "the library. The library was read in full. The file cannot be written, so it is "
              "left as it is. The whole file was kept as \u201C" +
                  kept[0] + "\u201D in \u201C" + info.absolutePath() + "\u201D.");
    ::chmod(QFile::encodeName(mine).constData(), 0644);
    QFile::remove(info.dir().filePath(kept[0]));
  }
}

// A run ended while it copied a library file with bytes after it (on a stick, where a copy of
// a large library takes longer than the ending may) stops the copy and leaves no part of it; a
// part such a run left, killed before it could, is removed at the next start.
TEST_F(StorageFixture, AWholeLibraryCopyStopsAtTheEndingAndItsPartsGoAtTheNextStart) {
  importTwoGroups();
  manager->saveAutoLibrary(*state);
  const QString file = LibraryManager::autoLibraryURL();
  const QByteArray saved = fileBytes(file);
  writeBytes(file, saved + "x");
  const QString part = stagedFileName(file);
  writeBytes(part, saved);
  const struct timespec earlier[2] = {{0, UTIME_OMIT}, {1'600'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(part).constData(), earlier, 0), 0);
  const testing::RefusedRenames stick(QFileInfo(file).absolutePath());
  restart();
  manager->stopLaunchImages();  // told to end as the copy begins
  dialogs.alertAnswers = {{}, {}};
  loadWithImages();
  QCoreApplication::processEvents();

  EXPECT_FALSE(QFileInfo::exists(part));
  EXPECT_TRUE(stagedFilesOf(file).isEmpty());
  EXPECT_TRUE(QFileInfo(file).dir().entryList({"autolibrary *.glimlib"}).isEmpty());
  EXPECT_EQ(fileBytes(file), saved + "x");
}

// Load Library... takes the library with stray bytes after it as the library in use; one cut
// short is still refused, as damaged, and leaves the library alone.
TEST_F(StorageFixture, LoadLibraryReadsALibraryWithStrayBytesButNotOneCutShort) {
  importTwoGroups();
  manager->saveAutoLibrary(*state);
  const QByteArray saved = fileBytes(LibraryManager::autoLibraryURL());
  const auto before = state->library();
  writeBytes(input("Cut.glimlib"), saved.chopped(1));
  dialogs.openAnswers.push_back({input("Cut.glimlib")});
  dialogs.alertAnswers.push_back({});
  finish(manager->loadLibrary());
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].message,
            "\u201CCut.glimlib\u201D is damaged: it breaks off before the end of the library.");
  EXPECT_EQ(state->library(), before);
  EXPECT_FALSE(manager->externalLibraryURL());

  writeBytes(input("Mine.glimlib"), saved + QByteArray("\0\0\0", 3));
  manager->renameSticker(stickerNamed("cat").id, "Tom", nullptr);
  dialogs.openAnswers.push_back({input("Mine.glimlib")});
  dialogs.alertAnswers.push_back({});  // the library in use is replaced
  dialogs.alertAnswers.push_back({});
  finish(manager->loadLibrary());
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"Pets", "Shapes"}));
  EXPECT_NO_THROW(stickerNamed("cat"));
  EXPECT_EQ(manager->externalLibraryURL(), input("Mine.glimlib"));
  ASSERT_EQ(dialogs.alerts.size(), 3u);
  const QStringList kept = QDir(input("")).entryList({"Mine *.glimlib"}, QDir::Files);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(fileBytes(input(kept[0])), saved + QByteArray("\0\0\0", 3)) << "kept whole";
  EXPECT_EQ(dialogs.alerts[2].message,
            "\u201CMine.glimlib\u201D ends with 3 bytes that are not part of the library. The "
            "library was read in full; the bytes are left out when the library is next saved. "
            "The whole file was kept as \u201C" +
                kept[0] + "\u201D in \u201C" + QFileInfo(input("Mine.glimlib")).absolutePath() +
                "\u201D.");
  settleLibraryWrites();
  EXPECT_EQ(LibraryFileReader::read(input("Mine.glimlib")).strayBytes.count, 0)
      << "saved without them, so the next start does not tell again";
  EXPECT_FALSE(manager->isDirty());
}

TEST_F(StorageFixture, ExternalLibraryThatCannotBeReadFallsBackToTheAutomaticFile) {
  importTwoGroups();
  manager->saveAutoLibrary(*state);
  defaults.setBytes(LibraryManager::externalBookmarkKey, input("gone.glimlib").toUtf8());

  restart();
  dialogs.alertAnswers.push_back({});
  finish(manager->loadOnLaunch());
  EXPECT_FALSE(defaults.bytes(LibraryManager::externalBookmarkKey));
  EXPECT_FALSE(manager->externalLibraryURL());
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"Pets", "Shapes"}));
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_TRUE(dialogs.alerts[0].message.contains(QFileInfo(input("gone.glimlib")).absolutePath()))
      << "where the file was looked for";
}

TEST_F(StorageFixture, SavedLibraryBecomesTheExternalFileAndLoadsAtLaunch) {
  importTwoGroups();
  manager->saveAutoLibrary(*state);
  dialogs.saveAnswers.push_back(input("Mine"));
  finish(manager->saveLibrary(std::nullopt));
  ASSERT_EQ(dialogs.savePanels.size(), 1u);
  EXPECT_EQ(dialogs.savePanels[0].title, "Save Sticker Library");
  EXPECT_EQ(dialogs.savePanels[0].suggestedName, "Glimra Library.glimlib");
  EXPECT_EQ(manager->externalLibraryURL(), input("Mine.glimlib"));
  // Removed behind any automatic save under way, on the worker that writes it.
  EXPECT_TRUE(QTest::qWaitFor([] { return !QFileInfo::exists(LibraryManager::autoLibraryURL()); },
                              kEventWaitCapMs));
  EXPECT_FALSE(manager->isDirty());

  manager->saveAutoLibrary(*state);
  EXPECT_FALSE(QFileInfo::exists(LibraryManager::autoLibraryURL()))
      << "not written while the external file holds it";

  const auto before = summary();
  restart();
  finish(manager->loadOnLaunch());
  EXPECT_EQ(manager->externalLibraryURL(), input("Mine.glimlib"));
  EXPECT_EQ(summary(), before);
  manager->renameSticker(state->library()[0].stickers[0].id, "Tom", nullptr);
  advanceAndSave(std::chrono::seconds(300));
  EXPECT_TRUE(manager->isDirty()) << "changes to the external file are still unsaved";
  EXPECT_TRUE(manager->saveExternalLibrary());
  EXPECT_FALSE(manager->isDirty());
}

// Save Library… of a library still empty writes the file, which is then the user's own: the
// next save writes over it as Glimra's, with no word of another program and no copy kept.
TEST_F(StorageFixture, AnEmptyLibrarySavedAsTheUsersOwnIsSavedOverAsItsOwn) {
  dialogs.saveAnswers.push_back(input("Mine"));
  finish(manager->saveLibrary(std::nullopt));
  const QString mine = input("Mine.glimlib");
  ASSERT_EQ(manager->externalLibraryURL(), mine);
  ASSERT_TRUE(QFileInfo::exists(mine));

  writeImage(input("cat.png"), discOnTransparent(80, 60), "png");
  finish(manager->importFiles({input("cat.png")}, std::nullopt, *state));
  // Answered should it come, so that it fails the test rather than ends it.
  dialogs.alertAnswers = {{}};
  EXPECT_TRUE(manager->saveExternalLibrary());
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(dialogs.alerts.empty()) << dialogs.alerts.front().message.toStdString();
  EXPECT_EQ(QDir(input("")).entryList({"*.glimlib"}, QDir::Files), QStringList{"Mine.glimlib"});
  EXPECT_TRUE(fileBytes(mine).contains("\"name\": \"cat\""));
}

// The library's file, automatic or the user's own, has one writer, kept from one save to the
// next whatever the file: the texts of the images Save Library… wrote are copied by the next
// save of the user's file rather than read and encoded again. An image file rewritten in
// place with its size and time as they were shows which: its new bytes are in no save.
TEST_F(StorageFixture, TheUsersOwnLibraryIsSavedByTheWriterKeptFromTheSaveBefore) {
  importTwoGroups();
  manager->saveAutoLibrary(*state);
  const QString image = QString::fromStdString(*stickerNamed("cat").fileURL);
  const QByteArray before = fileBytes(image);
  dialogs.saveAnswers.push_back(input("Mine"));
  finish(manager->saveLibrary(std::nullopt));
  const QString mine = input("Mine.glimlib");
  ASSERT_EQ(manager->externalLibraryURL(), mine);

  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(image), &info), 0);
  QByteArray other = before;
  std::reverse(other.begin(), other.end());
  writeBytes(image, other);
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(image), times, 0), 0);
  // Saved as the quit question's Save does, then as the ending at a signal does.
  const Uuid dog = stickerNamed("dog").id;
  for (const bool ending : {false, true}) {
    SCOPED_TRACE(ending ? "the ending" : "the quit question");
    const std::string name = ending ? "Max" : "Rex";
    manager->renameSticker(dog, QString::fromStdString(name), nullptr);
    if (ending) {
      EXPECT_FALSE(manager->saveWithoutQuestions());
    } else {
      EXPECT_TRUE(manager->saveExternalLibrary());
    }
    const QByteArray saved = fileBytes(mine);
    EXPECT_TRUE(saved.contains(QByteArray::fromStdString("\"name\": \"" + name + "\"")));
    EXPECT_TRUE(saved.contains(before.toBase64())) << "the text written before was copied";
    EXPECT_FALSE(saved.contains(other.toBase64())) << "the image was encoded again";
  }
}

// The file is written on a worker: a change made meanwhile is not in it, and stays unsaved.
TEST_F(StorageFixture, AChangeMadeWhileTheLibraryIsSavedStaysUnsaved) {
  importTwoGroups();
  dialogs.saveAnswers.push_back(input("Mine"));
  const auto saving = start(manager->saveLibrary(std::nullopt));
  ASSERT_FALSE(saving->finished);
  manager->renameSticker(stickerNamed("cat").id, "Tom", nullptr);
  QElapsedTimer timer;
  timer.start();
  while (!saving->finished && timer.elapsed() < kEventWaitCap.count()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  EXPECT_EQ(manager->externalLibraryURL(), input("Mine.glimlib"));
  EXPECT_TRUE(manager->isDirty());
}

TEST_F(StorageFixture, FailedLoadLeavesTheLibraryAndTheAutomaticFileAlone) {
  importTwoGroups();
  manager->saveAutoLibrary(*state);
  const QByteArray autoFile = fileBytes(LibraryManager::autoLibraryURL());
  const auto before = state->library();
  writeBytes(input("bad.glimlib"), "[1, 2, 3]");
  dialogs.openAnswers.push_back({input("bad.glimlib")});
  dialogs.alertAnswers.push_back({});
  finish(manager->loadLibrary());
  EXPECT_EQ(dialogs.openPanels.at(0).title, "Load Sticker Library");
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].message, "\u201Cbad.glimlib\u201D is not a Glimra library.");
  EXPECT_EQ(state->library(), before);
  EXPECT_EQ(fileBytes(LibraryManager::autoLibraryURL()), autoFile);
  EXPECT_FALSE(manager->externalLibraryURL());
}

// Load Library... replaces the library in use and takes its stickers off the sheet for good, so
// it asks first, once the file is read, saying what goes; Cancel leaves the library, the sheet
// and the automatic library file as they were.
TEST_F(StorageFixture, LoadLibraryAsksBeforeReplacingTheLibraryAndItsPlacements) {
  importTwoGroups();
  const QString shapes = input("Shapes.glimlib");
  LibraryFileWriter().write({state->library().at(1)}, shapes);
  for (const char* name : {"cat", "cat", "square"}) {
    state->addSticker(stickerNamed(name).id, {200, 200}, {50, 50}, nullptr);
  }
  manager->saveAutoLibrary(*state);
  const QByteArray autoFile = fileBytes(LibraryManager::autoLibraryURL());
  const StickerLibrary library = state->library();
  const std::vector<Placement> placements = state->placements();

  dialogs.openAnswers.push_back({shapes});
  dialogs.alertAnswers.push_back({.button = 1});
  // The file is read by the time the question is up: nothing shows as still loading beside it.
  bool busyDuringQuestion = true;
  dialogs.duringAlert = {
      QStringLiteral("Replace the library with"),
      [&] { busyDuringQuestion = manager->importProgress().isRunning() || manager->isScanning(); }};
  finish(manager->loadLibrary());
  dialogs.duringAlert = {};
  EXPECT_FALSE(busyDuringQuestion);
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  const Alert& asked = dialogs.alerts[0];
  EXPECT_EQ(asked.message, "Replace the library with \u201CShapes.glimlib\u201D?");
  EXPECT_EQ(asked.informativeText,
            "The library in use, 3 stickers in 2 groups, is removed and its 3 placements are "
            "taken off the sheet. This cannot be undone. Glimra keeps no other copy of these "
            "stickers: to keep them, cancel and save them first with Save Library\u2026");
  EXPECT_EQ(asked.buttons, (QStringList{"Load Library", "Cancel"}));
  EXPECT_EQ(state->library(), library);
  EXPECT_EQ(state->placements(), placements);
  EXPECT_EQ(fileBytes(LibraryManager::autoLibraryURL()), autoFile);
  EXPECT_FALSE(manager->externalLibraryURL());

  dialogs.openAnswers.push_back({shapes});
  dialogs.alertAnswers.push_back({.button = 0});
  finish(manager->loadLibrary());
  EXPECT_EQ(dialogs.alerts.size(), 2u);
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"Shapes"}));
  EXPECT_TRUE(state->placements().empty());
  EXPECT_EQ(manager->externalLibraryURL(), shapes);
  EXPECT_TRUE(QTest::qWaitFor([] { return !QFileInfo::exists(LibraryManager::autoLibraryURL()); },
                              kEventWaitCapMs));
}

// Replacing a library file in use loses only what was not saved to it; replacing an empty
// library loses nothing and asks nothing.
TEST_F(StorageFixture, LoadLibraryTellsWhatOfTheLibraryFileInUseIsLost) {
  importTwoGroups();
  const QString shapes = input("Shapes.glimlib");
  LibraryFileWriter().write({state->library().at(1)}, shapes);
  dialogs.openAnswers.push_back({shapes});
  dialogs.alertAnswers.push_back({});
  finish(manager->loadLibrary());
  ASSERT_EQ(manager->externalLibraryURL(), shapes);
  const std::string loaded = stickerNames(0).at(0);

  struct Case {
    const char* name;
    std::function<void()> before;
    std::optional<QString> asked;  // the alert's text; nothing when none is asked
  };
  const Case cases[] = {
      {"saved", [] {},
       "The library in use, 1 sticker in 1 group, is removed. This cannot be undone."},
      {"changed", [&] { manager->renameSticker(stickerNamed(loaded).id, "Box", nullptr); },
       "The library in use, 1 sticker in 1 group, is removed. This cannot be undone. The changes "
       "not yet saved to \u201CShapes.glimlib\u201D are lost."},
      {"empty", [&] { finish(manager->clearLibraryAndStorage()); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    const StickerLibrary library = state->library();
    dialogs.alerts.clear();
    dialogs.openAnswers.push_back({shapes});
    if (c.asked) dialogs.alertAnswers.push_back({.button = 1});
    finish(manager->loadLibrary());
    if (c.asked) {
      ASSERT_EQ(dialogs.alerts.size(), 1u);
      EXPECT_EQ(dialogs.alerts[0].informativeText, *c.asked);
      EXPECT_EQ(state->library(), library);
    } else {
      EXPECT_TRUE(dialogs.alerts.empty());
      EXPECT_EQ(groupNames(), (std::vector<std::string>{"Shapes"}));
    }
  }
}

// Load Library... decodes a library's images a few dozen stickers at a time: every sticker of
// a library of many comes in its place with its own image, and one whose image text is
// damaged is left out and counted, wherever it lies.
TEST_F(StorageFixture, LoadLibraryOfManyStickersKeepsEveryImageInItsPlace) {
  saveTwoLargeImages();
  manager->saveAutoLibrary(*state);
  json::Value file = readJsonFile(LibraryManager::autoLibraryURL());
  const json::Value a = file["groups"][0]["stickers"][0];
  const json::Value b = file["groups"][0]["stickers"][1];
  const QByteArray aImage = fileBytes(QString::fromStdString(*stickerNamed("a").fileURL));
  const QByteArray bImage = fileBytes(QString::fromStdString(*stickerNamed("b").fileURL));
  constexpr int kStickers = 75;
  constexpr int kDamaged = 40;
  json::Value stickers = json::Value::array();
  std::vector<std::string> names;
  std::vector<QByteArray> images;
  for (int index = 0; index < kStickers; ++index) {
    json::Value sticker = index % 2 == 0 ? a : b;
    sticker["id"] = Uuid::random().text();
    sticker["name"] = "sticker " + std::to_string(index);
    sticker["sourceFileName"] = "sticker " + std::to_string(index) + ".png";
    if (index == kDamaged) {
      std::string text = sticker["imageData"].get<std::string>();
      text[text.size() / 2] = '*';
      sticker["imageData"] = text;
    } else {
      names.push_back(sticker["name"].get<std::string>());
      images.push_back(index % 2 == 0 ? aImage : bImage);
    }
    stickers.push_back(sticker);
  }
  file["groups"][0]["stickers"] = stickers;
  writeJsonFile(input("Many.glimlib"), file);

  dialogs.openAnswers.push_back({input("Many.glimlib")});
  dialogs.alertAnswers.push_back({});  // the library in use is replaced
  dialogs.alertAnswers.push_back({});
  finish(manager->loadLibrary());
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"Big"}));
  EXPECT_EQ(stickerNames(0), names);
  std::vector<QByteArray> loaded;
  for (const Sticker& sticker : state->library()[0].stickers)
    loaded.push_back(fileBytes(QString::fromStdString(*sticker.fileURL)));
  EXPECT_TRUE(loaded == images) << "each sticker has its own image";
  ASSERT_EQ(dialogs.alerts.size(), 2u);
  EXPECT_EQ(dialogs.alerts[1].message,
            "1 sticker of \u201CMany.glimlib\u201D could not be read and was left out of the "
            "library.");
}

TEST_F(StorageFixture, PackagesRoundTrip) {
  importTwoGroups();
  const Sticker cat = stickerNamed("cat");
  dialogs.saveAnswers.push_back(input("out/cat"));
  manager->exportStickerPackage(cat, Size{50, 40});
  EXPECT_EQ(dialogs.savePanels.at(0).suggestedName, "cat.glim");
  const GlimPackage package = GlimPackage::read(input("out/cat.glim"));
  EXPECT_EQ(package.sticker.preferredPlacementWidth, 50);
  const QImage preview = QImage::fromData(package.previewPNGData, "PNG");
  EXPECT_FALSE(preview.isNull()) << "the package carries the sticker's preview";
  EXPECT_LE(std::max(preview.width(), preview.height()), 512 * 1.08 + 1);

  dialogs.saveAnswers.push_back(input("out/Shapes.glimlib"));
  finish(manager->saveLibrary(state->library().at(1)));
  EXPECT_FALSE(manager->externalLibraryURL()) << "saving one group switches nothing";

  // Into an empty library: the package sticker arrives whole, the group by its name.
  const auto catLayers = cat.cutLayers;
  const QByteArray catImage = fileBytes(QString::fromStdString(*cat.fileURL));
  finish(manager->clearLibraryAndStorage());
  finish(manager->importFiles({input("out/cat.glim"), input("out/Shapes.glimlib")}, std::nullopt,
                              *state));
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"Imported Files", "Shapes"}));
  const Sticker& back = stickerNamed("cat");
  EXPECT_EQ(back.id, cat.id);
  EXPECT_EQ(back.cutLayers, catLayers);
  EXPECT_EQ(back.preferredPlacementSize, (Size{50, 40}));
  EXPECT_EQ(fileBytes(QString::fromStdString(*back.fileURL)), catImage);

  // Opening the same files again adds nothing: the library already holds them, and says so.
  const auto before = state->library();
  dialogs.alerts.clear();
  dialogs.alertAnswers = {{}, {}};
  finish(manager->openPackageFiles(
      {input("out/cat.glim"), input("out/Shapes.glimlib"), input("out/x.txt")}, *state));
  EXPECT_EQ(state->library(), before);
  EXPECT_TRUE(manager->isDirty());
  ASSERT_EQ(dialogs.alerts.size(), 2u);
  EXPECT_EQ(dialogs.alerts[0].message,
            "Nothing was added from \u201Ccat.glim\u201D: the library already holds every "
            "sticker in it.");
  EXPECT_EQ(dialogs.alerts[1].message,
            "Nothing was added from \u201CShapes.glimlib\u201D: the library already holds every "
            "sticker in it.");
}

// A sticker package handed over while it is being written is read again once it is still; one
// that keeps changing is not added, and the user is told.
TEST_F(StorageFixture, APackageThatChangesAsItIsOpenedIsReadAgainOrNamed) {
  importTwoGroups();
  dialogs.saveAnswers.push_back(input("out/cat.glim"));
  manager->exportStickerPackage(stickerNamed("cat"), std::nullopt);
  const QString package = input("out/cat.glim");
  // Never the size it says it is, at every read: a file still being written.
  const QString growing = input("out/growing.glim");
  ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/status"), growing));

  // Changed once, as it is read: read again.
  finish(manager->clearLibraryAndStorage());
  dialogs.alerts.clear();
  {
    const ChangeWhenRead change(package, [](const QByteArray& path) {
      ::utimensat(AT_FDCWD, path.constData(), nullptr, 0);
    });
    finish(manager->openPackageFiles({package}, *state));
    EXPECT_TRUE(QTest::qWaitFor([&change] { return change.changed(); }, kEventWaitCapMs));
  }
  EXPECT_EQ(groupNames(), std::vector<std::string>{"Imported Files"});
  EXPECT_TRUE(dialogs.alerts.empty());

  // Changing whenever it is read: named.
  finish(manager->clearLibraryAndStorage());
  dialogs.alertAnswers = {{}};
  finish(manager->openPackageFiles({growing}, *state));
  EXPECT_TRUE(state->library().empty());
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].message,
            "\u201Cgrowing.glim\u201D changed while it was being opened and was not added to the "
            "library. Open it again once it is complete.");
}

// A file seen changing as it is read and then found cut short (a sync tool writing it again,
// not yet done) is still being written: read again, and, while it stays so, said to be
// changing, which the user is told, rather than skipped as a broken file. A file that never
// changed is as broken as it reads.
TEST(ReadingWhileSteady, AFileCutShortAfterAChangeIsStillChanging) {
  struct Case {
    const char* name;
    std::vector<int> reads;  // what each read meets: 0 a change, 1 a broken text, 2 the file
    int expected;            // 0 FileChanged, 1 the decode error, 2 the file
    std::size_t tries;
  };
  for (const Case& c :
       {Case{"cut after a change", {0, 1, 1, 1}, 0, 4}, Case{"whole once written", {0, 1, 2}, 2, 3},
        Case{"broken from the start", {1}, 1, 1}}) {
    SCOPED_TRACE(c.name);
    std::size_t tries = 0;
    const auto read = [&] {
      switch (c.reads.at(std::min(tries++, c.reads.size() - 1))) {
        case 0:
          throw FileChanged::whileRead("cat.glim");
        case 1:
          throw json::DecodeError({}, "cat.glim is cut short");
        default:
          return 2;
      }
    };
    int outcome = -1;
    try {
      outcome = LibraryFileReader::whileSteady(read);
    } catch (const FileChanged&) {
      outcome = 0;
    } catch (const json::DecodeError&) {
      outcome = 1;
    }
    EXPECT_EQ(outcome, c.expected);
    EXPECT_EQ(tries, c.tries);
  }
}

TEST_F(StorageFixture, ExportWithoutPreviewFailsVisibly) {
  importTwoGroups();
  const Sticker cat = stickerNamed("cat");
  ASSERT_TRUE(QFile::remove(QString::fromStdString(*cat.fileURL))) << "no image, no preview";
  dialogs.saveAnswers.push_back(input("out/x.glim"));
  dialogs.alertAnswers.push_back({});
  manager->exportStickerPackage(cat, std::nullopt);
  EXPECT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_FALSE(QFileInfo::exists(input("out/x.glim")));
}

}  // namespace
}  // namespace glimra::testing
