#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

#include "delegate_fixture.h"
#include "library/held_package_reads.h"
#include "library/library_file_reader.h"
#include "model/glim_package.h"
#include "platform/app_pools.h"
#include "support/file_size_limit.h"
#include "support/held_reads.h"
#include "support/held_workers.h"
#include "support/refused_renames.h"

namespace glimra::testing {
namespace {

// The wait the quit shows while the library's work ends.
const QString kLibraryWork =
    QStringLiteral("Glimra quits once the work under way in the library is done.");

// The files in the library's folder, by name.
std::string assetFiles() {
  return QDir(LibraryManager::libraryAssetsDirectory())
      .entryList(QDir::Files)
      .join(u' ')
      .toStdString();
}

struct ClosePrompts : DelegateFixture {
  // A photo "cat" in the library, renamed "Tom" since the library was last saved, and the file
  // the quit saves that to: the automatic one, or for `own` the user's own, whose "Save
  // changes?" is answered Save.
  QString catRenamedInLibrary(bool own) {
    restart();
    launch();
    writeImage(input("cat.png"), discOnTransparent(80, 60), "png");
    finish(manager->importFiles({input("cat.png")}, std::nullopt, *state));
    QString file = LibraryManager::autoLibraryURL();
    if (own) {
      file = input("Mine.glimlib");
      dialogs.saveAnswers.push_back(file);
      finish(manager->saveLibrary(std::nullopt));
      EXPECT_EQ(manager->externalLibraryURL(), file);
      dialogs.alertAnswers = {{save}};
    } else {
      manager->startAutoSaveTimer();
    }
    manager->renameSticker(stickerNamed("cat").id, "Tom", nullptr);
    manager->libraryFile().waitForWrites();
    return file;
  }
};

TEST_F(ClosePrompts, QuestionsBeforeTheWindowClosesOrTheApplicationQuits) {
  struct Case {
    const char* name;
    bool placed;           // a sticker on the sheet, so the document is modified
    bool externalLibrary;  // an unsaved external library file
    std::vector<int> answers;
    QStringList messages;  // the questions asked, in order
    bool goesOn;
  };
  const QString document = QString::fromUtf8("Save changes to \u201cUntitled\u201d?");
  const QString library = QString::fromUtf8("Save changes to \u201cMine\u201d?");
  const std::vector<Case> cases{
      {"nothing to save", false, false, {}, {}, true},
      {"document cancelled", true, false, {cancel}, {document}, false},
      {"document not saved", true, false, {dontSave}, {document}, true},
      {"library cancelled", false, true, {cancel}, {library}, false},
      {"library not saved", false, true, {dontSave}, {library}, true},
      {"both, the library cancelled", true, true, {dontSave, cancel}, {document, library}, false},
  };
  for (const bool quitting : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (quitting ? " (quit)" : " (close)"));
      restart();
      launch();
      if (c.placed) placeOneSticker();
      if (c.externalLibrary) {
        manager->setExternalLibraryURL(input("Mine.glimlib"));
        manager->setIsDirty(true);
      }
      dialogs.alerts.clear();
      for (const int answer : c.answers) dialogs.alertAnswers.push_back({answer});
      const bool goesOn = quitting ? delegate.terminateReply() : delegate.windowShouldClose();
      // The quit a closed window asks for comes on the next turn: here, not in the next case.
      QCoreApplication::processEvents();
      EXPECT_EQ(goesOn, c.goesOn);
      QStringList asked;
      for (const Alert& alert : dialogs.alerts) asked.append(alert.message);
      EXPECT_EQ(asked, c.messages);
      if (c.goesOn) {
        EXPECT_FALSE(state->documentModified()) << "no question is asked a second time";
        EXPECT_FALSE(manager->isDirty());
      } else {
        EXPECT_EQ(state->documentModified(), c.placed)
            << "a quit cancelled gives up no change, whatever the document's answer was";
      }
    }
  }
}

// The library's save at the quit, the user's own file answered Save or the automatic file's
// unsaved changes, is written on the library file's own thread behind the writes already
// asked, while the window's event loop goes on; the quit waits for it and the file is whole.
TEST_F(ClosePrompts, TheQuitSavesTheLibraryOffTheWindowsThread) {
  for (const bool own : {true, false}) {
    SCOPED_TRACE(own ? "the user's own library" : "the automatic library");
    const QString file = catRenamedInLibrary(own);
    LibraryFile& library = manager->libraryFile();
    const QThread* writing = nullptr;
    library.ownedFile().atMoments({.beforePlace = [&] { writing = QThread::currentThread(); }});
    // The library's thread is held by a write asked before: the quit's save queues behind it.
    QSemaphore entered;
    QSemaphore release;
    library.run([&] {
      entered.release();
      release.tryAcquire(1, kEventWaitCapMs);
    });
    ASSERT_TRUE(entered.tryAcquire(1, kEventWaitCapMs));
    bool answeredMeanwhile = false;
    QTimer::singleShot(0, [&] {
      answeredMeanwhile = true;
      EXPECT_FALSE(fileBytes(file).contains("\"name\": \"Tom\""));
      release.release();
    });

    EXPECT_TRUE(delegate.terminateReply());
    library.ownedFile().atMoments({});
    EXPECT_TRUE(answeredMeanwhile) << "the event loop waited for the library's write";
    EXPECT_NE(writing, nullptr);
    EXPECT_NE(writing, QThread::currentThread());
    EXPECT_TRUE(fileBytes(file).contains("\"name\": \"Tom\""));
    EXPECT_NO_THROW(LibraryFileReader::read(file));
    if (own) EXPECT_FALSE(manager->isDirty());
  }
}

// Work that lands while the quit's library save writes (a rename here, just as the file is
// about to be put in place) is in no file yet: the library is saved only once a write ends with
// nothing changed since it began.
TEST_F(ClosePrompts, WhatLandsWhileTheQuitSavesTheLibraryIsSavedToo) {
  for (const bool own : {true, false}) {
    SCOPED_TRACE(own ? "the user's own library" : "the automatic library");
    const QString file = catRenamedInLibrary(own);
    QSemaphore landed;
    std::atomic<bool> first = true;
    manager->libraryFile().ownedFile().atMoments({.beforePlace = [&] {
      if (!first.exchange(false)) return;
      QMetaObject::invokeMethod(manager.get(), [&] {
        manager->renameSticker(stickerNamed("Tom").id, "Felix", nullptr);
        landed.release();
      });
      landed.tryAcquire(1, kEventWaitCapMs);
    }});

    EXPECT_TRUE(delegate.terminateReply());
    manager->libraryFile().ownedFile().atMoments({});
    EXPECT_FALSE(first) << "the quit wrote nothing";
    EXPECT_TRUE(fileBytes(file).contains("\"name\": \"Felix\""));
    EXPECT_FALSE(own ? manager->isDirty() : manager->autoSaver().hasUnsavedChanges());
  }
}

// The quit's library save ends although an import is still taking files: the photos read
// while it saves are not stored, and once the quit goes on the import takes no further file;
// the photos it had not put in the library yet stay out of it.
TEST_F(ClosePrompts, AnImportTakesNoFurtherFileOnceTheQuitSavesTheLibrary) {
  const QString file = catRenamedInLibrary(false);
  for (const char* name : {"dog.png", "bird.png"})
    writeImage(input(name), discOnTransparent(70, 50), "png");
  auto reads = std::make_unique<HeldWorkers>();
  QCoro::Task<void> importing =
      manager->importFiles({input("dog.png"), input("bird.png")}, std::nullopt, *state);
  manager->libraryFile().ownedFile().atMoments({.beforePlace = [&] {
    if (!reads) return;
    reads.reset();
    importPool().waitForDone();
  }});

  EXPECT_TRUE(delegate.terminateReply());
  manager->libraryFile().ownedFile().atMoments({});
  EXPECT_FALSE(reads) << "the quit wrote nothing";
  finish(std::move(importing));
  EXPECT_EQ(stickerNames(0), (std::vector<std::string>{"Tom"}));
  EXPECT_TRUE(fileBytes(file).contains("\"name\": \"Tom\""));
  EXPECT_FALSE(manager->autoSaver().hasUnsavedChanges());
}

// The quit gives up the document only as it was answered: work on its way at the answer that
// lands while the library is asked about was answered with it, but an edit or work begun after
// the answer, or a change of a document never asked about, is asked about before the quit
// goes on. Work begun on a sticker no placement shows changes the library alone.
TEST_F(ClosePrompts, TheQuitGivesUpOnlyWhatWasAnswered) {
  enum class Meanwhile { workLands, edit, workBegins, libraryWorkBegins };
  struct Case {
    const char* name;
    bool modified;  // Trip has a change at the quit
    Meanwhile meanwhile;
    QStringList asked;
  };
  const QString trip = QString::fromUtf8("Save changes to \u201cTrip\u201d?");
  const QString mine = QString::fromUtf8("Save changes to \u201cMine\u201d?");
  const std::vector<Case> cases{
      {"work on its way at the answer lands", false, Meanwhile::workLands, {trip, mine}},
      {"an edit after the answer", true, Meanwhile::edit, {trip, mine, trip}},
      {"an edit of a document not asked about", false, Meanwhile::edit, {mine, trip}},
      {"work begun after the answer", true, Meanwhile::workBegins, {trip, mine, trip}},
      {"work begun after the answer on a sticker on no sheet",
       true,
       Meanwhile::libraryWorkBegins,
       {trip, mine}},
  };
  const QString tripFile = layout("Trip.glimra");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    launch();
    ASSERT_TRUE(state->openDocument(tripFile, &undo));
    if (c.modified) placeOneSticker();
    std::optional<DocumentWork::Hold> work;
    if (c.meanwhile == Meanwhile::workLands) work = state->holdDocumentWork();
    manager->setExternalLibraryURL(input("Mine.glimlib"));
    manager->setIsDirty(true);
    dialogs.alerts.clear();
    dialogs.alertAnswers = {{dontSave}, {dontSave}, {dontSave}};
    std::optional<DocumentWork::Hold> begun;
    dialogs.duringAlert = {mine, [&] {
                             SheetSettings settings = state->sheetSettings();
                             switch (c.meanwhile) {
                               case Meanwhile::workLands: {
                                 const DocumentWork::Hold::Landing landing(*work);
                                 settings.sheetCopies += 1;
                                 state->setSheetSettings(settings);
                                 work.reset();
                                 break;
                               }
                               case Meanwhile::edit:
                                 settings.sheetCopies += 1;
                                 state->setSheetSettings(settings);
                                 break;
                               case Meanwhile::workBegins:
                                 begun = state->holdDocumentWork();
                                 break;
                               case Meanwhile::libraryWorkBegins:
                                 begun = state->holdStickerWork(
                                     DocumentWork::Kind::backgroundRemoved, Uuid::random());
                                 break;
                             }
                           }};
    EXPECT_TRUE(delegate.terminateReply());
    dialogs.duringAlert = {};
    QStringList asked;
    for (const Alert& alert : dialogs.alerts) asked.append(alert.message);
    EXPECT_EQ(asked, c.asked);
    EXPECT_FALSE(state->documentModified()) << "given up once answered";
    EXPECT_EQ(state->documentWorkUnderWay(), 0) << "the work on its way lands nowhere";
  }
}

// An image edit still at work at the quit ends before the library is saved: the image it wrote
// is listed in the library's file, never left in the library's folder unlisted, and nothing is
// written once the quit has gone on. Of a sticker on the sheet it is the layout's change, whose
// question is answered "Don't Save"; of one on no sheet it changes the library alone, and the
// quit asks nothing.
TEST_F(ClosePrompts, TheQuitWaitsForAnImageEditSoItsImageIsListed) {
  const QString tripFile = layout("Trip.glimra");
  for (const bool removal : {true, false}) {
    for (const bool placed : {true, false}) {
      SCOPED_TRACE(std::string(removal ? "Remove Background" : "Fill Background") +
                   (placed ? " of a sticker on the sheet" : " of a sticker on no sheet"));
      // Each case starts on a library nobody has saved yet.
      QDir(LibraryManager::applicationFolder()).removeRecursively();
      restart();
      launch();
      ASSERT_TRUE(state->openDocument(tripFile, &undo));
      writeImage(input("art.png"), blobOnWhite(120, 100), "png");
      finish(manager->importFiles({input("art.png")}, std::nullopt, *state));
      const Sticker art = stickerNamed("art");
      if (placed) {
        state->addSticker(art.id, Point{50, 50}, Size{30, 25}, &undo);
        state->setDocumentModified(false);  // as saved: only the edit is left to ask about
      }
      manager->startAutoSaveTimer();

      auto held = std::make_unique<HeldWorkers>(removal ? subjectPool() : waitedWorkPool());
      const auto editing =
          removal ? start(manager->removeBackground(art.id, nullptr))
                  : start(manager->fillBackground(art.id, Qt::yellow, std::nullopt, nullptr));
      dialogs.alerts.clear();
      dialogs.alertAnswers = {{dontSave}, {dontSave}, {dontSave}};
      // The workers go on only once the quit is past its question.
      QTimer::singleShot(0, [&] { held.reset(); });

      EXPECT_TRUE(delegate.terminateReply());
      EXPECT_EQ(dialogs.alerts.size(), placed ? 1u : 0u)
          << "the edit on its way is the layout's change only for a sticker on its sheet";
      EXPECT_TRUE(editing->finished) << "the quit waited for the edit";
      const std::string edited = stickerNamed("art").fileURL.value_or("");
      ASSERT_NE(edited, art.fileURL.value_or("")) << "the edit failed";
      const QStringList images =
          QDir(LibraryManager::applicationFolder()).entryList({"*.png"}, QDir::Files);
      for (const QString& image : images) {
        EXPECT_TRUE(fileBytes(LibraryManager::autoLibraryURL()).contains(image.toUtf8()))
            << image.toStdString() << " is in the library's folder but not in its file";
      }
      EXPECT_TRUE(images.contains(QFileInfo(QString::fromStdString(edited)).fileName()));
    }
  }
}

// The quit waits for the library's work in the wait box, whose Cancel keeps Glimra running and
// files handed over meanwhile opening again; asked again, it goes on once the work has ended.
TEST_F(ClosePrompts, TheQuitWaitsForLibraryWorkInTheOpenWithACancel) {
  restart();
  launch();
  writeImage(input("art.png"), blobOnWhite(120, 100), "png");
  finish(manager->importFiles({input("art.png")}, std::nullopt, *state));
  auto held = std::make_unique<HeldWorkers>(waitedWorkPool());
  const auto editing =
      start(manager->fillBackground(stickerNamed("art").id, Qt::yellow, std::nullopt, nullptr));
  QSignalSpy cancelled(&delegate, &AppDelegate::quitCancelled);
  bool askedWhileWaiting = false;
  dialogs.duringWait = {kLibraryWork, [&] { askedWhileWaiting = delegate.asksWhetherToQuit(); }};
  dialogs.cancelledWaits = {kLibraryWork};

  delegate.requestQuit();
  ASSERT_EQ(dialogs.waits.size(), 1u) << "the quit waited without a word";
  EXPECT_EQ(dialogs.waits[0].first, kLibraryWork);
  EXPECT_EQ(dialogs.waits[0].second.toStdString(),
            "1 image is still being edited. Cancel goes back to Glimra without quitting.");
  EXPECT_TRUE(askedWhileWaiting) << "a hand-over then waits for the outcome";
  EXPECT_TRUE(cancelled.count() == 1 || cancelled.wait(kEventWaitCapMs));
  EXPECT_TRUE(delegate.takesHandedFiles());
  EXPECT_FALSE(editing->finished);

  dialogs.duringWait = {kLibraryWork, [&] { held.reset(); }};
  EXPECT_TRUE(delegate.terminateReply());
  EXPECT_TRUE(editing->finished);
}

// An import whose files are still being read (from a share or a phone that stopped answering,
// held here) is stopped by the quit and not waited for: it keeps nothing it had not stored, and
// writes nothing into the library once its read lands. Nor is the outline of a photo it stored
// before waited for, its trace waiting its turn on the import's workers (held): not begun, it is
// dropped.
TEST_F(ClosePrompts, TheQuitGivesUpAnImportStillReadingItsFiles) {
  restart();
  launch();
  writeImage(input("cat.png"), discOnTransparent(80, 60), "png");
  writeImage(input("share/dog.png"), discOnTransparent(70, 50), "png");
  HeldReadsOf reads(*manager, &LibraryManager::importReadBegins, input("share"));
  // The workers held as cat joins the library, before its trace is handed to them.
  std::unique_ptr<HeldWorkers> traces;
  const QMetaObject::Connection joined =
      QObject::connect(state.get(), &AppState::libraryChanged, [&traces] {
        if (!traces) traces = std::make_unique<HeldWorkers>();
      });
  const auto importing =
      start(manager->importFiles({input("cat.png"), input("share/dog.png")}, std::nullopt, *state));
  ASSERT_TRUE(reads.oneBegan(kEventWaitCapMs));
  QTRY_VERIFY_WITH_TIMEOUT(traces != nullptr, kEventWaitCapMs);
  QObject::disconnect(joined);
  ASSERT_TRUE(manager->importProgress().isRunning());

  // Should the quit wait after all, it is cancelled rather than held.
  dialogs.cancelledWaits = {kLibraryWork};
  EXPECT_TRUE(delegate.terminateReply());
  EXPECT_TRUE(dialogs.waits.empty()) << "the quit waited for the read or the trace";
  EXPECT_FALSE(manager->importProgress().isRunning()) << "the stopped import is still shown";

  // The trace and the read land; the process may end before the import hears of it, so no
  // worker may have written anything.
  traces.reset();
  reads.letOneGo();
  userFileReadPool().waitForDone();
  importPool().waitForDone();
  EXPECT_EQ(QDir(LibraryManager::libraryAssetsDirectory()).entryList({"*.png"}, QDir::Files).size(),
            1)
      << "the read that landed after the quit was written into the library";
  QTRY_VERIFY_WITH_TIMEOUT(importing->finished, kEventWaitCapMs);
  ASSERT_EQ(stickerNames(0), (std::vector<std::string>{"cat"}));
  EXPECT_TRUE(stickerNamed("cat").cutLayers.empty()) << "the trace not begun was not dropped";
}

// A quit cancelled, at the wait box (an image edit still at work) or at the library's question
// (the user's own library changed), changes nothing of the imports: photos read while it asked
// are stored once it is cancelled, and the import's row stays.
TEST_F(ClosePrompts, ACancelledQuitLeavesTheImportsGoingOn) {
  for (const bool atTheWait : {true, false}) {
    SCOPED_TRACE(atTheWait ? "Cancel at the wait box" : "Cancel at the library's question");
    restart();
    launch();
    writeImage(input("art.png"), blobOnWhite(120, 100), "png");
    finish(manager->importFiles({input("art.png")}, std::nullopt, *state));
    std::unique_ptr<HeldWorkers> edit;
    std::shared_ptr<Outcome<void>> editing;
    if (atTheWait) {
      edit = std::make_unique<HeldWorkers>(waitedWorkPool());
      editing =
          start(manager->fillBackground(stickerNamed("art").id, Qt::yellow, std::nullopt, nullptr));
      dialogs.cancelledWaits = {kLibraryWork};
    } else {
      manager->setExternalLibraryURL(input("Mine.glimlib"));
      manager->setIsDirty(true);
      dialogs.alertAnswers = {{cancel}};
    }
    for (const char* name : {"dog.png", "bird.png"})
      writeImage(input(name), discOnTransparent(70, 50), "png");
    auto reads = std::make_unique<HeldWorkers>();
    const auto importing =
        start(manager->importFiles({input("dog.png"), input("bird.png")}, std::nullopt, *state));
    // The photos are read while the quit asks: every read ends before the answer.
    const auto readsEnd = [&] {
      reads.reset();
      importPool().waitForDone();
    };
    if (atTheWait) {
      dialogs.duringWait = {kLibraryWork, readsEnd};
    } else {
      dialogs.duringAlert = {QStringLiteral("Save changes to"), readsEnd};
    }

    EXPECT_FALSE(delegate.terminateReply());
    dialogs.duringWait = {};
    dialogs.duringAlert = {};
    EXPECT_TRUE(manager->importProgress().isRunning()) << "the import's row went";
    QTRY_VERIFY_WITH_TIMEOUT(importing->finished, kEventWaitCapMs);
    EXPECT_EQ(stickerNames(0), (std::vector<std::string>{"art", "dog", "bird"}));
    edit.reset();
    if (editing) QTRY_VERIFY_WITH_TIMEOUT(editing->finished, kEventWaitCapMs);
  }
}

// Photos dropped on the sheet land while the quit saves the library: the library is written
// once, with what had landed when the quit began, and a photo read meanwhile is neither written
// into the library's folder nor makes the quit write again. Once the quit has gone on, it stores
// nothing.
TEST_F(ClosePrompts, TheQuitWritesTheLibraryOnceWhilePhotosDroppedLand) {
  const QString file = catRenamedInLibrary(false);
  const std::string before = assetFiles();
  QStringList photos;
  for (const char* name : {"p1.png", "p2.png", "p3.png"}) {
    photos << input(name);
    writeImage(photos.back(), discOnTransparent(70, 50), "png");
  }
  auto reads = std::make_unique<HeldWorkers>();
  std::vector<std::shared_ptr<Outcome<std::optional<Sticker>>>> drops;
  for (const QString& photo : photos)
    drops.push_back(start(manager->importDroppedImage(photo, *state)));
  std::atomic<int> writes = 0;
  manager->libraryFile().ownedFile().atMoments({.beforePlace = [&] {
    // The photos are read while the quit's library write is under way.
    if (writes++ == 0) {
      reads.reset();
      importPool().waitForDone();
    }
  }});

  EXPECT_TRUE(delegate.terminateReply());
  manager->libraryFile().ownedFile().atMoments({});
  EXPECT_EQ(writes, 1) << "the library was written again as photos landed";
  EXPECT_TRUE(fileBytes(file).contains("\"name\": \"Tom\""));
  for (const auto& drop : drops) QTRY_VERIFY_WITH_TIMEOUT(drop->finished, kEventWaitCapMs);
  EXPECT_EQ(assetFiles(), before) << "a photo was stored once the quit had gone on";
  EXPECT_FALSE(manager->autoSaver().hasUnsavedChanges());
}

// A package read from a share that stopped answering (held here), handed over, dropped on the
// sheet or imported, keeps neither the quit nor the process's end: the library's worker, which
// the end waits for, is free, and once the read lands nothing of it reaches the library.
TEST_F(ClosePrompts, TheQuitLeavesAStalledPackageReadBehind) {
  enum class Road { handedOver, dropped, imported };
  struct Case {
    const char* name;
    Road road;
  };
  const Case cases[] = {{"handed over", Road::handedOver},
                        {"dropped on the sheet", Road::dropped},
                        {"imported", Road::imported}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    launch();
    writeImage(input("cat.png"), discOnTransparent(80, 60), "png");
    finish(manager->importFiles({input("cat.png")}, std::nullopt, *state));
    GlimPackage package;
    package.schemaVersion = 2;
    package.sticker = SessionStickerAsset::fromSticker(stickerNamed("cat"));
    package.previewPNGData = QByteArray("preview");
    const QString path = input("Cat.glim");
    package.write(path);
    finish(manager->clearLibraryAndStorage());
    const std::string before = assetFiles();

    auto reads = std::make_unique<HeldPackageReads>(*manager);
    std::shared_ptr<Outcome<void>> road;
    std::shared_ptr<Outcome<std::optional<Sticker>>> drop;
    switch (c.road) {
      case Road::handedOver:
        delegate.openURLs({path});
        break;
      case Road::dropped:
        drop = start(manager->adoptDroppedPackage(path, *state));
        break;
      case Road::imported:
        road = start(manager->importFiles({path}, std::nullopt, *state));
        break;
    }
    ASSERT_TRUE(reads->oneBegan(kEventWaitCapMs));

    EXPECT_TRUE(delegate.terminateReply());
    EXPECT_TRUE(dialogs.waits.empty()) << "the quit waited for the read";
    // As the process ends: the manager goes, waiting for its own worker. Should it wait for the
    // read after all, the read is let go at the cap, and the test fails rather than hangs.
    std::atomic<bool> gone = false;
    std::atomic<bool> rescued = false;
    std::thread cap([&] {
      QElapsedTimer waited;
      waited.start();
      while (!gone && waited.elapsed() < kEventWaitCapMs) QThread::msleep(10);
      if (!gone) {
        rescued = true;
        reads->letAllGo();
      }
    });
    restart();
    gone = true;
    cap.join();
    EXPECT_FALSE(rescued) << "the manager's end waited for the package read";

    reads.reset();
    packageReadPool().waitForDone();
    if (road) QTRY_VERIFY_WITH_TIMEOUT(road->finished, kEventWaitCapMs);
    if (drop) QTRY_VERIFY_WITH_TIMEOUT(drop->finished, kEventWaitCapMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(assetFiles(), before);
    EXPECT_TRUE(state->library().empty());
  }
}

// A photo dropped on the sheet is the layout's change: once the layout is given up, by the
// quit's "Don't Save" or by a New before it, the quit neither waits for the photo's read (a
// share that stopped answering, held here) nor shows a wait.
TEST_F(ClosePrompts, TheQuitDoesNotWaitForADropWhoseLayoutIsGone) {
  writeImage(input("drop.png"), discOnTransparent(70, 50), "png");
  for (const bool newFirst : {false, true}) {
    SCOPED_TRACE(newFirst ? "Don't Save on New, then a quit asking nothing" : "Don't Save");
    restart();
    launch();
    placeOneSticker();
    auto held =
        std::make_unique<HeldReadsOf<LibraryManager>>(*manager, &LibraryManager::importReadBegins);
    // Should the quit wait after all, it fails at the cap rather than hang.
    QTimer cap;
    cap.setSingleShot(true);
    QObject::connect(&cap, &QTimer::timeout, [&held] {
      if (held) held->letOneGo();
    });
    cap.start(kEventWaitCapMs);
    std::optional<DocumentWork::Hold> work = state->holdDocumentWork();
    const auto dropping = start(manager->importDroppedImage(input("drop.png"), *state));
    dialogs.alerts.clear();
    dialogs.waits.clear();
    dialogs.alertAnswers = {{dontSave}};
    if (newFirst) {
      state->newDocument(&undo);
      ASSERT_EQ(dialogs.alerts.size(), 1u);
    }

    EXPECT_TRUE(delegate.terminateReply());
    EXPECT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_TRUE(dialogs.waits.empty());
    EXPECT_FALSE(dropping->finished) << "the quit waited for the held read";
    held.reset();
    work.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dropping->finished; }, kEventWaitCapMs));
  }
}

// The automatic library held for bytes after its library that no copy could keep (on a stick
// with no second names and no room, "Keep the File As It Is" answered at start) is asked about
// at the quit like the user's own file: Save writes its changes leaving the bytes out, Don't
// Save leaves the file as it is, and Cancel keeps Glimra open; the ending, which asks nobody,
// notes why the changes were not saved.
TEST_F(ClosePrompts, AHeldAutomaticLibraryIsAskedAboutAtTheQuit) {
  struct Case {
    const char* name;
    int answer;
    bool secondLibrary;  // appended, else one byte
  };
  const Case cases[] = {
      {"Save", save, true}, {"Don't Save", dontSave, false}, {"Cancel", cancel, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(LibraryManager::applicationFolder()).removeRecursively();
    restart();
    launch();
    writeImage(input("cat.png"), discOnTransparent(80, 60), "png");
    finish(manager->importFiles({input("cat.png")}, std::nullopt, *state));
    manager->saveAutoLibrary(*state);
    const QString file = LibraryManager::autoLibraryURL();
    const QByteArray saved = fileBytes(file);
    const QByteArray stray = c.secondLibrary ? saved : QByteArray("x");
    writeBytes(file, saved + stray);
    restart();
    launch();
    const RefusedRenames stick(QFileInfo(file).absolutePath());
    dialogs.alerts.clear();
    dialogs.alertAnswers = {{0}};  // Keep the File As It Is
    {
      const FileSizeLimit noRoom(static_cast<rlim_t>(saved.size()));
      finish(manager->loadOnLaunch());
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs.alerts.empty(); }, kEventWaitCapMs));
    const QString loses =
        c.secondLibrary ? QStringLiteral(
                              "Saving the library to \u201Cautolibrary.glimlib\u201D leaves the "
                              "bytes out, and they are lost.")
                        : QStringLiteral(
                              "Saving the library to \u201Cautolibrary.glimlib\u201D leaves the "
                              "byte out, and it is lost.");
    EXPECT_EQ(dialogs.alerts[0].informativeText,
              loses + " Until you agree, the library is not saved to that file.");
    manager->renameSticker(stickerNamed("cat").id, "Tom", nullptr);
    clock.advance(LibraryAutoSaver::kLongestDelay);
    manager->libraryFile().waitForWrites();
    ASSERT_EQ(fileBytes(file), saved + stray) << "held from the automatic saves";

    dialogs.alerts.clear();
    dialogs.alertAnswers = {{c.answer}};
    EXPECT_EQ(delegate.terminateReply(), c.answer != cancel);
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].message, QString::fromUtf8("Save changes to \u201cLibrary\u201d?"));
    EXPECT_EQ(dialogs.alerts[0].informativeText,
              loses + " Your library changes will be lost if you don't save them.");
    if (c.answer == save) {
      EXPECT_TRUE(fileBytes(file).contains("\"name\": \"Tom\""));
      EXPECT_EQ(LibraryFileReader::read(file).strayBytes.count, 0);
      continue;
    }
    EXPECT_EQ(fileBytes(file), saved + stray);
    if (c.answer == cancel) {
      EXPECT_EQ(manager->saveWithoutQuestions(),
                QStringLiteral("The library was not saved, so that \u201Cautolibrary.glimlib\u201D "
                               "keeps the bytes after its library."));
      EXPECT_EQ(fileBytes(file), saved + stray);
    }
  }
}

TEST_F(ClosePrompts, ModifiedUntitledDocumentWithoutPlacementsAsksNothing) {
  launch();
  state->setDocumentModified(true);
  EXPECT_TRUE(delegate.terminateReply());
  EXPECT_TRUE(dialogs.alerts.empty());
}

TEST_F(ClosePrompts, ClosingTheMainWindowClosesTheSettingsWindows) {
  launch();
  QWidget settings(nullptr, Qt::Window);
  settings.setWindowTitle("Settings");
  QWidget other(nullptr, Qt::Window);
  other.setWindowTitle("Print Log");
  settings.show();
  other.show();
  EXPECT_TRUE(delegate.windowShouldClose());
  EXPECT_FALSE(settings.isVisible());
  EXPECT_TRUE(other.isVisible());
}

TEST(SettingsWindowRule, ByIdentifierOrTitle) {
  struct Case {
    QString objectName;
    QString title;
    bool settings;
  };
  const std::vector<Case> cases{
      {"com_glimra_Settings", "", true},      {"", "Preferences", true}, {"", "settings", true},
      {"", "Settings of the printer", false}, {"main", "Glimra", false},
  };
  for (const Case& c : cases) {
    QWidget window;
    window.setObjectName(c.objectName);
    window.setWindowTitle(c.title);
    EXPECT_EQ(AppDelegate::isSettingsWindow(window, nullptr), c.settings)
        << c.objectName.toStdString() << " / " << c.title.toStdString();
  }
  QWidget main;
  main.setWindowTitle("Settings");
  EXPECT_FALSE(AppDelegate::isSettingsWindow(main, &main)) << "the main window never is one";
}

}  // namespace
}  // namespace glimra::testing
