#include <fcntl.h>
#include <qcoro/qcorotask.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <condition_variable>
#include <limits>
#include <mutex>

#include "document_fixture.h"
#include "model/session_document.h"
#include "platform/file_io.h"
#include "platform/sha256.h"
#include "platform/undo_manager.h"
#include "state/delayed_busy_cursor.h"
#include "state/document_give_up.h"
#include "state/recent_documents.h"
#include "support/event_wait.h"
#include "support/held_reads.h"
#include "support/scoped_default.h"

namespace glimra {
namespace {

using testing::DocumentFixture;
using testing::ScopedDefault;

TEST_F(DocumentFixture, SavedLayoutOpensWithEverythingItHad) {
  const Sticker heart = makeSticker("heart");
  const Sticker star = makeSticker("star");
  const Sticker unused = makeSticker("unused");
  layOut({heart, star, unused}, {0, 1, 0});
  auto settings = state->sheetSettings();
  settings.sheetCopies = 3;
  settings.mediaType = MediaType::printOnly;
  settings.backgroundOverridePath = writeImage("paper.png", 30, 50).toStdString();
  settings.backgroundUsesGlobalDefault = false;
  state->setSheetSettings(settings);
  state->setLayoutLocked(true);
  const Uuid documentID = state->documentID;
  const auto placements = state->placements();

  dialogs.saveAnswers.push_back(path("Sheet"));
  ASSERT_TRUE(state->save());
  const QString file = path("Sheet.glimra");
  EXPECT_EQ(dialogs.savePanels.at(0).title, "Save Layout");
  EXPECT_EQ(dialogs.savePanels.at(0).suggestedName, "Untitled.glimra");
  EXPECT_EQ(state->documentURL(), file);
  EXPECT_FALSE(state->documentModified());
  EXPECT_TRUE(state->lastSaved());
  EXPECT_EQ(recentDocuments(defaults), QStringList{file});
  EXPECT_EQ(state->defaultLayoutFileName(), "Sheet.glimra");

  const SessionDocument written = SessionDocument::read(file);
  ASSERT_EQ(written.stickers.size(), 2u) << "only the stickers a placement uses are embedded";
  EXPECT_TRUE(written.settings.backgroundImageData);
  EXPECT_FALSE(state->sheetSettings().backgroundImageData) << "the open settings stay as they were";

  const auto opened = makeState();
  UndoManager undo;
  undo.registerUndo([] {});
  dialogs.openAnswers.push_back({file});
  opened->openDocument(&undo);  // not modified: straight to the open panel
  // The file is read on a worker; the window goes on until the document is swapped in.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return opened->documentURL().has_value(); }, testing::kEventWaitCapMs));
  EXPECT_EQ(dialogs.openPanels.at(0).title, "Open Layout");
  EXPECT_EQ(dialogs.openPanels.at(0).allowedSuffixes, (QStringList{"glimra", "glimtpl"}));
  EXPECT_FALSE(undo.canUndo());
  EXPECT_EQ(opened->documentID, documentID);
  EXPECT_EQ(opened->placements(), placements);
  EXPECT_EQ(opened->sheetSettings().sheetCopies, 3);
  EXPECT_EQ(opened->sheetSettings().mediaType, MediaType::printOnly);
  EXPECT_TRUE(opened->layoutLocked());
  EXPECT_EQ(opened->documentURL(), file);
  EXPECT_FALSE(opened->documentModified());
  EXPECT_FALSE(opened->isTemplateSession());
  EXPECT_TRUE(opened->lastSaved());

  const QString folder = assetsRoot() + "/" + QString::fromStdString(documentID.text());
  EXPECT_EQ(opened->sheetSettings().backgroundOverridePath,
            (folder + "/background.png").toStdString());
  EXPECT_FALSE(opened->sheetSettings().backgroundImageData);

  ASSERT_FALSE(opened->library().empty());
  const StickerGroup& group = opened->library().front();
  EXPECT_EQ(group.name, "Document Assets");
  ASSERT_EQ(group.stickers.size(), 2u);
  const Sticker& reopened = group.stickers[0];
  EXPECT_EQ(reopened.id, heart.id);
  EXPECT_EQ(reopened.name, "heart");
  EXPECT_EQ(reopened.cutLayers, heart.cutLayers);
  EXPECT_EQ(reopened.fileURL,
            (folder + "/" + QString::fromStdString(heart.id.text()) + ".png").toStdString());
  EXPECT_EQ(readFile(QString::fromStdString(*reopened.fileURL)),
            readFile(QString::fromStdString(*heart.fileURL)));
  EXPECT_EQ(readFile(QString::fromStdString(*reopened.thumbnailURL)),
            readFile(QString::fromStdString(*heart.thumbnailURL)));
  EXPECT_EQ(reopened.sourceFileName, "heart.png");
}

// Images a layout embeds are read and encoded once: a later save embeds each image whose file
// has not changed since (its size and modification time the same) as it was then, without
// reading it again. A file written since is read again, and so is one the layout let go of.
TEST_F(DocumentFixture, ASaveEncodesOnlyImagesChangedSinceTheLastSave) {
  Sticker heart = makeSticker("heart");
  heart.sourceFileHash.reset();
  const QString image = QString::fromStdString(*heart.fileURL);
  const QByteArray first = readFile(image);
  layOut({heart}, {0});
  const QString file = path("Sheet.glimra");
  const auto embedded = [&file] {
    const SessionDocument written = SessionDocument::read(file);
    EXPECT_EQ(written.stickers.size(), 1u);
    return written.stickers.empty() ? SessionStickerAsset{} : written.stickers.front();
  };
  // Other bytes of the same size, under the modification time the file had.
  const auto rewriteInPlace = [&image](const QByteArray& bytes) {
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(image).constData(), &before), 0);
    QFile out(image);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(image).constData(), times, 0), 0);
  };
  QByteArray second = first;
  second[second.size() - 1] = static_cast<char>(second.back() ^ 0x55);
  QByteArray third = first;
  third[third.size() - 2] = static_cast<char>(third[third.size() - 2] ^ 0x55);

  ASSERT_TRUE(state->writeDocument(file));
  EXPECT_EQ(embedded().imageData, first);
  EXPECT_EQ(embedded().sourceFileHash, sha256Hex(first));

  rewriteInPlace(second);
  ASSERT_TRUE(state->writeDocument(file));
  EXPECT_EQ(embedded().imageData, first) << "as encoded for the last save";
  EXPECT_EQ(embedded().sourceFileHash, sha256Hex(first));

  ::utimensat(AT_FDCWD, QFile::encodeName(image).constData(), nullptr, 0);
  ASSERT_TRUE(state->writeDocument(file));
  EXPECT_EQ(embedded().imageData, second) << "written since: read again";
  EXPECT_EQ(embedded().sourceFileHash, sha256Hex(second));

  const std::vector<Placement> placed = state->placements();
  state->setPlacements({});
  ASSERT_TRUE(state->writeDocument(file));
  rewriteInPlace(third);
  state->setPlacements(placed);
  ASSERT_TRUE(state->writeDocument(file));
  EXPECT_EQ(embedded().imageData, third) << "let go of when the layout no longer held it";
}

// A layout opened from its file, changed and saved holds its stickers as the file did: its
// images written as the file held them, unless one was written since the open. A template
// that lists a sticker twice keeps each image with its own sticker.
TEST_F(DocumentFixture, ALayoutOpenedChangedAndSavedHoldsItsStickersAsTheFileDid) {
  const Sticker heart = makeSticker("heart");
  const Sticker star = makeSticker("star", 30, 30);
  layOut({heart, star}, {0, 1});
  const QString file = path("Sheet.glimra");
  ASSERT_TRUE(state->writeDocument(file));
  const SessionDocument written = SessionDocument::read(file);

  const auto opened = makeState();
  ASSERT_TRUE(opened->openDocument(file, nullptr));
  const Placement& moved = opened->placements().front();
  opened->movePlacement(moved.id, {moved.position.x + 5, moved.position.y}, nullptr);
  ASSERT_TRUE(opened->documentModified());
  ASSERT_TRUE(opened->save());
  // Beside it, the stickers as their files read now give them.
  const auto fromFiles = [&opened] { return opened->layoutSaveSnapshot().document().stickers; };
  const SessionDocument saved = SessionDocument::read(file);
  EXPECT_EQ(saved.placements, opened->placements());
  EXPECT_NE(saved.placements, written.placements);
  EXPECT_EQ(saved.stickers, fromFiles());
  ASSERT_EQ(saved.stickers.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(saved.stickers[i].imageData, written.stickers[i].imageData);
    EXPECT_EQ(saved.stickers[i].thumbnailData, written.stickers[i].thumbnailData);
  }

  // An image written again between the open and the first save is read anew.
  const auto reopened = makeState();
  ASSERT_TRUE(reopened->openDocument(file, nullptr));
  const Sticker& reopenedStar = reopened->library().front().stickers.at(1);
  ASSERT_EQ(reopenedStar.id, star.id);
  const QByteArray redrawn = testing::pngOfSize(31, 31, Qt::blue);
  writeFileAtomically(QString::fromStdString(*reopenedStar.fileURL), redrawn);
  reopened->setDocumentModified(true);
  ASSERT_TRUE(reopened->save());
  const SessionDocument resaved = SessionDocument::read(file);
  EXPECT_EQ(resaved.stickers, reopened->layoutSaveSnapshot().document().stickers);
  ASSERT_EQ(resaved.stickers.size(), 2u);
  EXPECT_EQ(resaved.stickers[0].imageData, written.stickers[0].imageData);
  EXPECT_EQ(resaved.stickers[1].imageData, redrawn);

  SessionDocument tmpl = written;
  tmpl.isTemplate = true;
  SessionStickerAsset otherHeart = written.stickers[0];
  otherHeart.imageData = testing::pngOfSize(12, 12, Qt::green);
  otherHeart.thumbnailData = testing::pngOfSize(6, 6, Qt::green);
  tmpl.stickers.insert(tmpl.stickers.begin() + 1, otherHeart);
  tmpl.write(path("t.glimtpl"));
  const auto fromTemplate = makeState();
  ASSERT_TRUE(fromTemplate->openDocument(path("t.glimtpl"), nullptr));
  ASSERT_TRUE(fromTemplate->writeDocument(path("FromTemplate.glimra")));
  const SessionDocument layout = SessionDocument::read(path("FromTemplate.glimra"));
  ASSERT_EQ(layout.stickers.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(layout.stickers[i].name, written.stickers[i].name);
    EXPECT_EQ(layout.stickers[i].imageData, written.stickers[i].imageData);
    EXPECT_EQ(layout.stickers[i].thumbnailData, written.stickers[i].thumbnailData);
  }
}

// A layout whose stickers the library holds as they are shows the library's own files once
// opened: its first save writes them as they are then, one written since the open included.
TEST_F(DocumentFixture, ALayoutOfTheLibrarysOwnStickersSavesTheirFilesAsTheyAre) {
  std::vector<Sticker> stickers{makeSticker("heart"), makeSticker("star", 30, 30)};
  for (Sticker& sticker : stickers)
    sticker.sourceFileHash = sha256Hex(readFile(QString::fromStdString(*sticker.fileURL)));
  layOut(stickers, {0, 1});
  const QString file = path("Sheet.glimra");
  ASSERT_TRUE(state->writeDocument(file));

  const auto opened = makeState();
  opened->setLibrary(state->library());
  ASSERT_TRUE(opened->openDocument(file, nullptr));
  ASSERT_EQ(opened->library().size(), 1u) << "no copies of the library's stickers";
  const QByteArray redrawn = testing::pngOfSize(31, 31, Qt::blue);
  writeFileAtomically(QString::fromStdString(*stickers[1].fileURL), redrawn);
  opened->setDocumentModified(true);
  ASSERT_TRUE(opened->save());
  const SessionDocument saved = SessionDocument::read(file);
  EXPECT_EQ(saved.stickers, opened->layoutSaveSnapshot().document().stickers);
  ASSERT_EQ(saved.stickers.size(), 2u);
  EXPECT_EQ(saved.stickers[0].imageData, readFile(QString::fromStdString(*stickers[0].fileURL)));
  EXPECT_EQ(saved.stickers[0].thumbnailData,
            readFile(QString::fromStdString(*stickers[0].thumbnailURL)));
  EXPECT_EQ(saved.stickers[1].imageData, redrawn);
}

TEST_F(DocumentFixture, SavingNamesTheFileAndEndsATemplateSession) {
  const Sticker heart = makeSticker("heart");
  layOut({heart}, {0});

  EXPECT_TRUE(state->writeDocument(path("plain")));
  EXPECT_EQ(state->documentURL(), path("plain.glimra")) << "the layout extension is added";
  EXPECT_TRUE(QFileInfo::exists(path("plain.glimra")));

  state->setIsTemplateSession(true);
  state->templateSourceURL = path("t.glimtpl");
  state->setLayoutLocked(true);
  state->setDocumentModified(true);
  ASSERT_TRUE(state->save());
  EXPECT_FALSE(state->isTemplateSession());
  EXPECT_FALSE(state->templateSourceURL);
  EXPECT_FALSE(state->layoutLocked());
  EXPECT_FALSE(state->documentModified());
  EXPECT_FALSE(SessionDocument::read(path("plain.glimra")).layoutLocked);
  EXPECT_FALSE(SessionDocument::read(path("plain.glimra")).isTemplate);
}

// Save As starts beside the saved document; an untitled one leaves the folder to the panel.
TEST_F(DocumentFixture, SaveAsStartsInTheSavedDocumentsFolder) {
  layOut({makeSticker("heart")}, {0});
  dialogs.saveAnswers.push_back(std::nullopt);
  EXPECT_FALSE(state->saveAs());
  EXPECT_EQ(dialogs.savePanels.at(0).directory, "");

  ASSERT_TRUE(QDir(folder.path()).mkpath("Trips"));
  ASSERT_TRUE(state->writeDocument(path("Trips/beach")));
  dialogs.saveAnswers.push_back(std::nullopt);
  EXPECT_FALSE(state->saveAs());
  EXPECT_EQ(dialogs.savePanels.at(1).directory,
            QFileInfo(path("Trips/beach.glimra")).absolutePath());
  EXPECT_EQ(dialogs.savePanels.at(1).suggestedName, "beach.glimra");
}

// Save As onto a read-only file the user chose to replace in the panel fails and says why; the
// document keeps its own file and its unsaved mark, and the chosen file is as it was.
TEST_F(DocumentFixture, SaveAsOntoAReadOnlyFileFailsAndSaysWhy) {
  layOut({makeSticker("heart")}, {0});
  ASSERT_TRUE(state->writeDocument(path("mine.glimra")));
  writeFileAtomically(path("theirs.glimra"), "kept");
  ASSERT_TRUE(QFile::setPermissions(path("theirs.glimra"), QFileDevice::ReadOwner));
  state->setDocumentModified(true);
  dialogs.saveAnswers.push_back(path("theirs.glimra"));
  dialogs.alertAnswers.push_back({});

  EXPECT_FALSE(state->saveAs());
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].message, "The document “theirs.glimra” could not be saved.");
  EXPECT_EQ(dialogs.alerts[0].informativeText,
            "Could not save “theirs.glimra”: the file is read-only");
  EXPECT_EQ(state->documentURL(), path("mine.glimra"));
  EXPECT_TRUE(state->documentModified());
  EXPECT_EQ(readFile(path("theirs.glimra")), "kept");
}

// A save whose file would not open again is refused and says why: the layout's file stays
// the one last saved, and the document keeps its unsaved mark.
TEST_F(DocumentFixture, ASaveThatDoesNotReadBackKeepsTheSavedFileAndSaysWhy) {
  layOut({makeSticker("heart")}, {0});
  ASSERT_TRUE(state->writeDocument(path("mine.glimra")));
  const QByteArray saved = readFile(path("mine.glimra"));
  std::vector<Placement> placements = state->placements();
  placements[0].rotation = std::numeric_limits<double>::quiet_NaN();
  state->setPlacements(placements);
  ASSERT_TRUE(state->documentModified());
  dialogs.alertAnswers.push_back({});

  EXPECT_FALSE(state->save());
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].message, "The document “mine.glimra” could not be saved.");
  EXPECT_EQ(dialogs.alerts[0].informativeText.toStdString().rfind(
                "The layout as written could not be read back, so the file already there was "
                "kept as it was (",
                0),
            0u)
      << dialogs.alerts[0].informativeText.toStdString();
  EXPECT_TRUE(state->documentModified());
  EXPECT_EQ(readFile(path("mine.glimra")), saved);
}

// Save copies the layout and writes it on a worker while the window goes on answering: a
// change made meanwhile, and a second save, which writes after the first has ended.
TEST_F(DocumentFixture, ASaveWritesOnAWorkerWhileTheWindowGoesOn) {
  layOut({makeSticker("heart")}, {0});
  const QString file = path("a.glimra");
  const QThread* const mainThread = QThread::currentThread();
  std::mutex mutex;
  std::condition_variable changed;
  bool edited = false;
  struct Drawing {
    bool onMainThread;
    bool fileThere;
  };
  std::vector<Drawing> drawings;
  state->sheetPreviewRenderer = [&](const AppState&, int) {
    return [&] {
      std::unique_lock lock(mutex);
      drawings.push_back({QThread::currentThread() == mainThread, QFileInfo::exists(file)});
      // The first save's write goes on until the window has made its change.
      if (drawings.size() == 1)
        changed.wait_for(lock, testing::kEventWaitCap, [&] { return edited; });
      return std::optional<QByteArray>(testing::pngOfSize(4, 4));
    };
  };
  bool secondSaved = false;
  QTimer::singleShot(0, [&] {
    auto settings = state->sheetSettings();
    settings.sheetCopies = 5;
    state->setSheetSettings(settings);
    {
      const std::lock_guard lock(mutex);
      edited = true;
    }
    changed.notify_all();
    secondSaved = state->writeDocument(file);
  });
  EXPECT_TRUE(state->writeDocument(file));
  EXPECT_TRUE(secondSaved);
  ASSERT_EQ(drawings.size(), 2u);
  EXPECT_FALSE(drawings[0].onMainThread);
  EXPECT_FALSE(drawings[1].onMainThread);
  EXPECT_TRUE(drawings[1].fileThere) << "the second save did not wait for the first";
  EXPECT_EQ(SessionDocument::read(file).settings.sheetCopies, 5);
  EXPECT_FALSE(state->documentModified());
}

TEST_F(DocumentFixture, FailedSaveReportsAndChangesNothing) {
  layOut({makeSticker("heart")}, {0});
  state->sheetPreviewRenderer = [](const AppState&, int) {
    return [] { return std::optional<QByteArray>(); };
  };
  dialogs.alertAnswers.push_back({});
  EXPECT_FALSE(state->writeDocument(path("x.glimra")));
  EXPECT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_FALSE(QFileInfo::exists(path("x.glimra")));
  EXPECT_FALSE(state->documentURL());
  EXPECT_TRUE(state->documentModified());

  // A folder where the file should go: the write fails.
  state = makeState();
  layOut({makeSticker("star")}, {0});
  QDir().mkpath(path("taken.glimra"));
  dialogs.alertAnswers.push_back({});
  EXPECT_FALSE(state->writeDocument(path("taken.glimra")));
  EXPECT_EQ(dialogs.alerts.size(), 2u);
  EXPECT_FALSE(state->documentURL());
}

TEST_F(DocumentFixture, OpeningSomethingElseLeavesTheDocumentAsItWas) {
  const Sticker heart = makeSticker("heart");
  layOut({heart}, {0});
  state->installDocumentAssetsGroup({makeSticker("kept")});
  const auto libraryBefore = state->library();
  const auto snapshotBefore = state->captureSnapshot();
  UndoManager undo;
  undo.registerUndo([] {});

  const auto writeFile = [this](const char* name, const QByteArray& bytes) {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  writeFile("junk.glimra", "{\"schemaVersion\": 4}");
  writeFile("text.glimra", "a shopping list");
  // A sticker named longer than any name could be typed (a hostile file) is refused whole.
  writeFile("long.glimra",
            QByteArray::fromStdString(
                R"({"schemaVersion":4,"documentID":"0F8FAD5B-D9CB-469F-A165-70867728950E",)"
                R"("placements":[],"settings":{},"previewPNGData":"","stickers":[{"id":)"
                R"("1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":")" +
                std::string(json::kMaxTextBytes + 1, 'x') + R"("}]})"));
  // A FIFO (or a device) in a layout's name is refused before anything blocks on it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(path("Trip.glimra")).constData(), 0600), 0);
  // The parser's words mean nothing to the user: a file that does not read as a layout is
  // called what it is.
  const QString notALayout = "The file is not a Glimra layout, or it is damaged.";
  const std::pair<QString, QString> cases[] = {
      {path("junk.glimra"), notALayout},
      {path("text.glimra"), notALayout},
      {path("long.glimra"), notALayout},
      {path("missing.glimra"), {}},
      {folder.path(), {}},
      {path("Trip.glimra"), "Could not open \u201CTrip.glimra\u201D: it is not a regular file"},
  };
  for (const auto& [file, told] : cases) {
    dialogs.alerts.clear();
    dialogs.alertAnswers.push_back({});
    EXPECT_FALSE(state->openDocument(file, &undo)) << file.toStdString();
    ASSERT_EQ(dialogs.alerts.size(), 1u) << file.toStdString();
    if (!told.isEmpty())
      EXPECT_EQ(dialogs.alerts[0].informativeText.toStdString(), told.toStdString());
    EXPECT_FALSE(dialogs.alerts[0].informativeText.contains("JSON")) << file.toStdString();
  }
  EXPECT_EQ(state->captureSnapshot(), snapshotBefore);
  EXPECT_EQ(state->library(), libraryBefore);
  EXPECT_TRUE(undo.canUndo());
}

TEST_F(DocumentFixture, OpeningInTheBackgroundSwapsTheDocumentInWholeWhenReady) {
  layOut({makeSticker("heart"), makeSticker("star")}, {0, 1, 1});
  ASSERT_TRUE(state->writeDocument(path("a.glimra")));
  const auto placements = state->placements();

  const auto opened = makeState();
  opened->setPlacements({});
  UndoManager undo;
  undo.registerUndo([] {});
  auto opening = opened->openDocumentInBackground(path("a.glimra"), &undo);
  EXPECT_TRUE(opened->placements().empty()) << "nothing changes before the worker is done";
  EXPECT_FALSE(opened->documentURL());
  EXPECT_TRUE(QCoro::waitFor(std::move(opening)));
  EXPECT_EQ(opened->placements(), placements);
  EXPECT_EQ(opened->documentURL(), path("a.glimra"));
  EXPECT_FALSE(opened->documentModified());
  EXPECT_FALSE(undo.canUndo());
  ASSERT_FALSE(opened->library().empty());
  EXPECT_EQ(opened->library().front().stickers.size(), 2u);

  // A file that cannot be read: the error, and the document as it was.
  const auto snapshotBefore = opened->captureSnapshot();
  dialogs.alertAnswers.push_back({});
  EXPECT_FALSE(QCoro::waitFor(opened->openDocumentInBackground(path("missing.glimra"), &undo)));
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].message, "The document “missing.glimra” could not be opened.");
  EXPECT_EQ(opened->captureSnapshot(), snapshotBefore);
}

// A read that stalls (a share that stopped answering) is held on its worker. The wait box
// comes when the busy cursor would, its Cancel leaves the document as it stands, and what the
// read brings when it lands is dropped; the quit gives an open up the same way, and what
// "Don't Save" gave up for it stands.
TEST_F(DocumentFixture, AStalledOpenIsGivenUpAndWhatItsReadBringsIsDropped) {
  layOut({makeSticker("heart")}, {0});
  ASSERT_TRUE(state->writeDocument(path("Trip.glimra")));
  const auto opened = makeState();
  opened->setPlacements({placementOf(makeSticker("star"), 10)});
  ASSERT_TRUE(opened->documentModified());
  UndoManager undo;
  undo.registerUndo([] {});
  const auto before = opened->captureSnapshot();
  testing::HeldReadsOf reads(*opened, &AppState::documentReadBegins);

  // Cancel of the wait box.
  dialogs.cancelledWaits.push_back(QStringLiteral("\u201CTrip.glimra\u201D is being opened."));
  auto cancelled = opened->openDocumentInBackground(path("Trip.glimra"), &undo);
  ASSERT_TRUE(reads.oneBegan(testing::kEventWaitCapMs));
  clock.advance(Clock::Duration(DelayedBusyCursor::kDelayMilliseconds - 1));
  EXPECT_TRUE(dialogs.waits.empty()) << "a read that ends soon shows no box";
  EXPECT_TRUE(opened->isDocumentBusy());
  clock.advance(Clock::Duration(1));
  ASSERT_EQ(dialogs.waits.size(), 1u);
  EXPECT_EQ(dialogs.waits[0].first, "\u201CTrip.glimra\u201D is being opened.");
  EXPECT_FALSE(opened->isDocumentBusy());
  EXPECT_EQ(opened->captureSnapshot(), before);
  reads.letOneGo();
  EXPECT_FALSE(QCoro::waitFor(std::move(cancelled)));
  EXPECT_EQ(opened->captureSnapshot(), before);
  EXPECT_TRUE(undo.canUndo());

  // The quit, after "Don't Save"; the read fails as it lands, and nobody is told.
  auto quitOver = opened->openDocumentInBackground(path("missing.glimra"), &undo, true,
                                                   DocumentGiveUp(*opened));
  ASSERT_TRUE(reads.oneBegan(testing::kEventWaitCapMs));
  opened->abandonOpenings();
  EXPECT_FALSE(opened->isDocumentBusy());
  EXPECT_TRUE(opened->documentModified()) << "nothing replaced it: the quit asks about it";
  reads.letOneGo();
  EXPECT_FALSE(QCoro::waitFor(std::move(quitOver)));
  EXPECT_TRUE(dialogs.alerts.empty());
  EXPECT_EQ(dialogs.waits.size(), 1u);
  EXPECT_EQ(opened->captureSnapshot(), before);
}

// A read given up frees its lane: with the read of a layout on a share that stopped answering
// still held and its open given up in the wait box, the next open, of a layout on the local
// disk, lands at once. What the read given up brings when it lands at last is dropped before
// anything of it is written: its images never reach its document's folder.
TEST_F(DocumentFixture, AnOpenGivenUpHoldsNoOpenAfterIt) {
  layOut({makeSticker("heart")}, {0});
  ASSERT_TRUE(state->writeDocument(path("Trip.glimra")));
  const Uuid trip = SessionDocument::read(path("Trip.glimra")).documentID;
  state = makeState();
  layOut({makeSticker("star")}, {0});
  ASSERT_TRUE(state->writeDocument(path("Harbour.glimra")));
  const auto harbour = state->placements();
  const auto opened = makeState();
  UndoManager undo;
  testing::HeldReadsOf reads(*opened, &AppState::documentReadBegins, path("Trip.glimra"));

  dialogs.cancelledWaits.push_back(QStringLiteral("\u201CTrip.glimra\u201D is being opened."));
  auto givenUp = opened->openDocumentInBackground(path("Trip.glimra"), &undo);
  ASSERT_TRUE(reads.oneBegan(testing::kEventWaitCapMs));
  clock.advance(Clock::Duration(DelayedBusyCursor::kDelayMilliseconds));
  ASSERT_EQ(dialogs.waits.size(), 1u);
  ASSERT_FALSE(opened->isOpeningDocument());

  auto next = opened->openDocumentInBackground(path("Harbour.glimra"), &undo);
  ASSERT_TRUE(QTest::qWaitFor([&] { return next.isReady(); }, testing::kEventWaitCapMs))
      << "the open waited behind the read given up";
  EXPECT_TRUE(QCoro::waitFor(std::move(next)));
  EXPECT_EQ(opened->documentURL(), path("Harbour.glimra"));
  EXPECT_EQ(opened->placements(), harbour);

  reads.letOneGo();
  EXPECT_FALSE(QCoro::waitFor(std::move(givenUp)));
  EXPECT_EQ(opened->documentURL(), path("Harbour.glimra"));
  EXPECT_EQ(opened->placements(), harbour);
  EXPECT_FALSE(assetFolders().contains(QString::fromStdString(trip.text())))
      << "the images of the open given up were written";
}

TEST_F(DocumentFixture, UnsavedChangesPromptBranches) {
  struct Case {
    const char* name;
    int button;
    std::optional<QString> saveAnswer;  // for "Save" on an untitled document
    bool goesOn;
    bool modifiedAfter;
  };
  const Case cases[] = {
      {"save, panel cancelled", 0, std::nullopt, false, true},
      {"save to a file", 0, QString("saved"), true, false},
      // Given up by what then replaces the document; nothing did here.
      {"don't save", 1, std::nullopt, true, true},
      {"cancel", 2, std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    state = makeState();
    layOut({makeSticker("heart")}, {0});
    ASSERT_TRUE(state->documentModified());
    dialogs.alerts.clear();
    dialogs.alertAnswers.push_back({c.button, false});
    if (c.button == 0) {
      dialogs.saveAnswers.push_back(c.saveAnswer ? std::optional(path(*c.saveAnswer))
                                                 : std::nullopt);
    }
    const bool ran = state->askToSaveChanges().has_value();
    EXPECT_EQ(ran, c.goesOn) << c.name;
    EXPECT_EQ(state->documentModified(), c.modifiedAfter) << c.name;
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].message, "Save changes to “Untitled”?");
    EXPECT_EQ(dialogs.alerts[0].informativeText,
              "Your changes will be lost if you don't save them.");
    EXPECT_EQ(dialogs.alerts[0].buttons, (QStringList{"Save", "Don't Save", "Cancel"}));
  }
  EXPECT_TRUE(QFileInfo::exists(path("saved.glimra")));

  // An unmodified document asks nothing; without dialogs a modified one is kept (Cancel).
  state->setDocumentModified(false);
  EXPECT_TRUE(state->askToSaveChanges().has_value());
  state->setDocumentModified(true);
  state->setDialogs(nullptr);
  EXPECT_FALSE(state->askToSaveChanges().has_value());
  EXPECT_FALSE(state->saveAs());
  EXPECT_TRUE(state->documentModified());
}

// "Don't Save" gives the changes up for the document that is to replace them. When none does
// (Open's panel closed, the file chosen or remembered not opened), the document stays as it
// was, still unsaved: a quit then asks again rather than losing the changes without a word.
TEST_F(DocumentFixture, ChangesGivenUpForADocumentThatDoesNotOpenStayUnsaved) {
  struct Case {
    const char* name;
    bool recent;         // Open Recent rather than Open...
    QStringList chosen;  // in Open's panel
  };
  const Case cases[] = {
      {"Open..., the panel closed", false, {}},
      {"Open..., a file that cannot be opened", false, {path("missing.glimra")}},
      {"Open Recent, a file that cannot be opened", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state = makeState();
    layOut({makeSticker("heart")}, {0});
    const AppState::DocumentSnapshot before = state->captureSnapshot();
    ASSERT_TRUE(before.documentModified);
    UndoManager undo;
    dialogs.alerts.clear();
    dialogs.alertAnswers = {{1, false}, {}};  // Don't Save, then OK to the error
    if (!c.recent) dialogs.openAnswers = {c.chosen};
    if (c.recent) {
      state->openDocumentAfterAsking(path("missing.glimra"), &undo);
    } else {
      state->openDocument(&undo);
    }
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !state->isOpeningDocument(); }, testing::kEventWaitCapMs));
    EXPECT_EQ(dialogs.alerts.size(), c.chosen.isEmpty() && !c.recent ? 1u : 2u);
    EXPECT_EQ(state->captureSnapshot(), before);
    EXPECT_TRUE(state->documentModified());
  }
}

TEST_F(DocumentFixture, NewDocumentStartsFromTheDefaults) {
  const ScopedDefault media("defaultMediaType", "printOnly");
  layOut({makeSticker("heart")}, {0});
  state->installDocumentAssetsGroup({makeSticker("asset")});
  state->setSelectedLibraryStickerID(state->library().front().stickers.front().id);
  state->setLayoutLocked(true);
  state->setDocumentURL(path("old.glimra"));
  QDir().mkpath(assetsRoot() + "/" + QString::fromStdString(Uuid::random().text()));
  const Uuid oldID = state->documentID;
  UndoManager undo;
  undo.registerUndo([] {});

  dialogs.alertAnswers.push_back({2, false});
  state->newDocument(&undo);
  EXPECT_EQ(state->documentID, oldID) << "cancelled at the prompt";

  dialogs.alertAnswers.push_back({1, false});
  state->newDocument(&undo);
  EXPECT_EQ(dialogs.alerts.size(), 2u);
  EXPECT_FALSE(undo.canUndo());
  EXPECT_NE(state->documentID, oldID);
  EXPECT_TRUE(state->placements().empty());
  EXPECT_FALSE(state->layoutLocked());
  EXPECT_FALSE(state->documentURL());
  EXPECT_FALSE(state->documentModified());
  EXPECT_FALSE(documentAssetsGroup());
  EXPECT_FALSE(state->selectedLibraryStickerID());
  EXPECT_EQ(state->sheetSettings().mediaType, MediaType::printOnly);
  EXPECT_EQ(state->sheetSettings().sheetCopies, 1);
  EXPECT_FALSE(state->sheetSettings().perfCut.enabled);
  EXPECT_EQ(state->sheetSettings().customWidthInches, 4);
  EXPECT_TRUE(assetFolders().isEmpty());

  const ScopedDefault wrong("defaultMediaType", "PrintOnly");
  state->resetToNewDocument(nullptr);
  EXPECT_EQ(state->sheetSettings().mediaType, MediaType::printAndCut);
}

TEST_F(DocumentFixture, EmptyUntitledDocumentIsNotModified) {
  state->setDocumentModified(true);
  state->clearDirtyIfEmptyUntitled();
  EXPECT_FALSE(state->documentModified());

  layOut({makeSticker("heart")}, {0});
  state->clearDirtyIfEmptyUntitled();
  EXPECT_TRUE(state->documentModified()) << "placements keep it modified";
  state->setPlacements({});
  state->setDocumentURL(path("a.glimra"));
  state->clearDirtyIfEmptyUntitled();
  EXPECT_TRUE(state->documentModified()) << "so does a file";
}

// The background path is read from the document, so only a real image may be embedded.
TEST_F(DocumentFixture, OnlyARealBackgroundImageIsEmbedded) {
  QFile text(path("secret.txt"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not an image at all");
  text.close();
  QFile empty(path("empty.png"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  QFile huge(path("huge.png"));
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  huge.write(testing::pngOfSize(2, 2));
  ASSERT_TRUE(huge.resize((qint64{64} << 20) + 1));
  huge.close();
  QFile::link(path("secret.txt"), path("link.png"));
  QFile::link(writeImage("real.jpg.png"), path("link-to-real"));

  const struct {
    std::string background;
    std::optional<std::string> extension;
  } cases[] = {
      {"", std::nullopt},
      {path("missing.png").toStdString(), std::nullopt},
      {path("secret.txt").toStdString(), std::nullopt},
      {path("empty.png").toStdString(), std::nullopt},
      {path("huge.png").toStdString(), std::nullopt},
      {folder.path().toStdString(), std::nullopt},
      {"/dev/zero", std::nullopt},
      {path("link.png").toStdString(), std::nullopt},
      {path("link-to-real").toStdString(), "png"},
      {writeImage("photo.JPG").toStdString(), "JPG"},
  };
  for (const auto& c : cases) {
    auto settings = state->sheetSettings();
    settings.backgroundOverridePath = c.background;
    state->setSheetSettings(settings);
    const SheetSettings saved = state->sheetSettingsForSaving();
    EXPECT_EQ(saved.backgroundImageFileExtension, c.extension) << c.background;
    EXPECT_EQ(saved.backgroundImageData.has_value(), c.extension.has_value()) << c.background;
    EXPECT_EQ(state->sheetSettings(), settings) << "the open settings never change";
  }
}

TEST_F(DocumentFixture, RecentDocumentsAreFewUniqueAndExisting) {
  for (int i = 0; i < 12; ++i) {
    const QString file = writeImage(QString("doc%1.glimra").arg(i));
    noteRecentDocument(defaults, file);
  }
  noteRecentDocument(defaults, path("doc5.glimra"));
  QFile::remove(path("doc10.glimra"));
  const QStringList recent = recentDocuments(defaults);
  ASSERT_EQ(recent.size(), 9);
  EXPECT_EQ(recent[0], path("doc5.glimra"));
  EXPECT_EQ(recent[1], path("doc11.glimra"));
  EXPECT_EQ(recent[2], path("doc9.glimra"));
  EXPECT_EQ(recent.count(path("doc5.glimra")), 1);
  clearRecentDocuments(defaults);
  EXPECT_TRUE(recentDocuments(defaults).isEmpty());
}

}  // namespace
}  // namespace glimra
