#include <gtest/gtest.h>

#include <QEventLoop>
#include <QImage>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <functional>
#include <optional>

#include "delegate_fixture.h"
#include "library/library_file_reader.h"
#include "model/session_document.h"
#include "platform/dated_file_name.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/termination_signals.h"
#include "state/ending_notes.h"
#include "state/held_layout_writer.h"
#include "state/kept_aside_at_end.h"
#include "state/layout_ending.h"
#include "state/layout_recovery.h"
#include "state/recent_documents.h"
#include "support/file_size_limit.h"
#include "support/run_until_ended.h"

namespace glimra::testing {
namespace {

struct Ending : DelegateFixture {
  // A new state and library, as at the next start, with the launch load done.
  void start() {
    const auto preview = state->sheetPreviewRenderer;
    restart();
    state->sheetPreviewRenderer = preview;
    launch();
    finish(manager->loadOnLaunch());
  }

  // The sticker names of the automatic library file.
  std::vector<std::string> savedStickerNames() const {
    std::vector<std::string> names;
    const QString path = LibraryManager::autoLibraryURL();
    if (!QFileInfo::exists(path)) return names;
    for (const GlimLibraryGroup& group : LibraryFileReader::read(path).package.groups) {
      for (const SessionStickerAsset& sticker : group.stickers) names.push_back(sticker.name);
    }
    return names;
  }

  // The desktop ends the application: a real SIGTERM, taken up by the event loop.
  void endBySignal() {
    TerminationSignals termination;
    delegate.endOnRequest(termination);
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    EXPECT_EQ(runUntilEnded(), 0) << "the application did not end";
  }

  // The next start's reopening of the kept layout, its alert answered.
  void reopenAtNextStart() {
    start();
    dialogs.alerts.clear();
    dialogs.alertAnswers = {{}};
    finish(delegate.reopenRecoveredLayout());
  }

  std::optional<json::Value> recoveryNote() const { return defaults.object("recoveredLayout"); }

  // Made to look left by an earlier run: written before this process began.
  static void setModifiedLongAgo(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                 QFileDevice::FileModificationTime));
  }

  // A layout of one sticker saved to `file`, with a second placed since: changed since it was
  // saved. Its placements.
  std::vector<Placement> changedSinceSaved(const QString& file) {
    placeOneSticker();
    EXPECT_TRUE(state->writeDocument(file));
    state->addSticker(stickerNamed("cat").id, Point{120, 80}, Size{20, 15}, &undo);
    return state->placements();
  }

  // An image of noise, `side` pixels square: bytes that take room in any file holding it.
  static QImage noise(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) image.setPixel(x, y, QRandomGenerator::global()->generate());
    }
    return image;
  }
};

// The desktop ends the application (logging out) while a layout is unsaved, with or without
// the "Save changes?" question already up: nothing waits on an answer, the layout is kept in
// the data folder and the library saved, every event loop ends, and the next start opens the
// kept layout as an unsaved document and says where its file is.
TEST_F(Ending, ASignalToEndKeepsTheUnsavedLayoutForTheNextStart) {
  struct Case {
    const char* name;
    bool titled;             // the layout has a file of its own, changed since it was saved
    bool promptUp;           // the question before quitting is open when the signal comes
    bool hangUpToo = false;  // a logout that sends SIGHUP with SIGTERM
  };
  for (const Case& c :
       {Case{"untitled", false, false}, Case{"with a file", true, false},
        Case{"untitled, prompt up", false, true}, Case{"with a file, prompt up", true, true},
        Case{"untitled, two signals at once", false, false, true}}) {
    SCOPED_TRACE(c.name);
    start();
    placeOneSticker();
    if (c.titled) {
      ASSERT_TRUE(state->writeDocument(input("Trip.glimra")));
      state->addSticker(stickerNamed("cat").id, Point{120, 80}, Size{20, 15}, &undo);
    }
    const std::vector<Placement> placements = state->placements();
    const QString title = state->documentTitle();

    {
      // Gone once the application has ended, as the process would be: its deadline, which a
      // busy machine may reach while this test goes on to the next start, ends nothing after.
      TerminationSignals termination;
      delegate.endOnRequest(termination);
      dialogs.alerts.clear();
      if (c.promptUp) {
        // What a box closed without a button answers.
        dialogs.alertAnswers = {{cancel}};
        // The modal loop of a real box, which no answer ends here.
        dialogs.duringAlert = {QStringLiteral("Save changes to"), [] {
                                 std::raise(SIGTERM);
                                 QEventLoop box;
                                 box.exec();
                               }};
        QTimer::singleShot(0, &delegate, &AppDelegate::requestQuit);
      } else {
        QTimer::singleShot(0, [hangUpToo = c.hangUpToo] {
          if (hangUpToo) std::raise(SIGHUP);
          std::raise(SIGTERM);
        });
      }
      EXPECT_EQ(runUntilEnded(), 0) << "the application did not end";
    }
    dialogs.duringAlert = {};
    EXPECT_EQ(dialogs.alerts.size(), c.promptUp ? 1u : 0u) << "no question after the signal";
    EXPECT_EQ(savedStickerNames(), std::vector<std::string>{"cat"});

    // The next start: the layout under its own title and file, unsaved.
    start();
    dialogs.alerts.clear();
    dialogs.alertAnswers = {{}};
    finish(delegate.reopenRecoveredLayout());
    EXPECT_EQ(state->placements(), placements);
    EXPECT_TRUE(state->documentModified());
    EXPECT_EQ(state->documentURL(),
              c.titled ? std::optional(QFileInfo(input("Trip.glimra")).absoluteFilePath())
                       : std::nullopt);
    EXPECT_EQ(state->documentTitle(), title);
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    const QStringList kept = QDir(LayoutRecovery::folder()).entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept[0].startsWith(title + ' ')) << kept[0].toStdString();
    EXPECT_EQ(dialogs.alerts[0].message,
              QStringLiteral("Glimra was ended before \u201C%1\u201D was saved.").arg(title));
    EXPECT_TRUE(dialogs.alerts[0].informativeText.contains(kept[0]));
    for (const QString& recent : recentDocuments(defaults)) {
      EXPECT_FALSE(recent.endsWith(kept[0])) << "a kept file in Open Recent";
    }
    // Once: the start after asks nothing.
    start();
    finish(delegate.reopenRecoveredLayout());
    EXPECT_TRUE(state->placements().empty());
    QDir(LayoutRecovery::folder()).removeRecursively();
  }
}

// A layout kept again replaces its kept file, and the file goes once the layout is saved (to
// its own file, where Ctrl+S writes it) or its changes are given up.
TEST_F(Ending, ALayoutIsKeptInOneFileThatGoesOnceSavedOrGivenUp) {
  for (const bool saved : {true, false}) {
    SCOPED_TRACE(saved ? "saved" : "given up");
    start();
    placeOneSticker();
    ASSERT_TRUE(state->writeDocument(input("Trip.glimra")));
    state->addSticker(stickerNamed("cat").id, Point{120, 80}, Size{20, 15}, &undo);
    const std::vector<Placement> placements = state->placements();
    endBySignal();
    reopenAtNextStart();
    const QStringList first = QDir(LayoutRecovery::folder()).entryList(QDir::Files);
    ASSERT_EQ(first.size(), 1);
    endBySignal();  // ended again before it was saved
    EXPECT_EQ(QDir(LayoutRecovery::folder()).entryList(QDir::Files), first) << "kept twice";

    reopenAtNextStart();
    ASSERT_EQ(state->placements(), placements);
    const QString kept = LayoutRecovery::folder() + '/' + first[0];
    ASSERT_TRUE(QFileInfo::exists(kept));
    if (saved) {
      ASSERT_TRUE(state->save());
      EXPECT_TRUE(dialogs.savePanels.empty()) << "Save asked where to write";
      EXPECT_EQ(SessionDocument::read(input("Trip.glimra")).placements, placements);
    } else {
      // Not at the answer: Open's panel closed, nothing took the layout's place.
      dialogs.alertAnswers = {{dontSave}};
      dialogs.openAnswers = {{}};
      state->openDocument(&undo);
      EXPECT_TRUE(QFileInfo::exists(kept)) << "gone before anything replaced the layout";
      EXPECT_TRUE(state->documentModified());
      // Given up as New takes its place.
      dialogs.alertAnswers = {{dontSave}};
      state->newDocument(&undo);
      ASSERT_TRUE(state->placements().empty());
    }
    EXPECT_FALSE(QFileInfo::exists(kept));
    QDir(LayoutRecovery::folder()).removeRecursively();
  }
}

// Another program may put its version of the layout's own file in place while Glimra is not
// running (a sync tool bringing a newer copy): the Save after the next start keeps it beside
// and says so, as it would have before the end. A note from an earlier version, which does not
// say what the file was, takes the file as it is at the start.
TEST_F(Ending, AnotherProgramsVersionPutInPlaceWhileEndedIsKeptAtTheNextSave) {
  for (const bool olderNote : {false, true}) {
    SCOPED_TRACE(olderNote ? "a note without the file as known" : "the file as known noted");
    start();
    const QString file = QFileInfo(input("Trip.glimra")).absoluteFilePath();
    const std::vector<Placement> placements = changedSinceSaved(file);
    endBySignal();
    if (olderNote) {
      json::Value note = *recoveryNote();
      ASSERT_EQ(note.erase("documentAsKnown"), 1u);
      defaults.setValue("recoveredLayout", note);
    }
    const QByteArray another = "{\"from\": \"another program\"}";
    writeFileAtomically(file, another);

    reopenAtNextStart();
    dialogs.alerts.clear();
    dialogs.alertAnswers = {{}};
    ASSERT_TRUE(state->save());
    const QStringList kept =
        QDir(QFileInfo(file).absolutePath()).entryList({"Trip *.glimra"}, QDir::Files);
    EXPECT_EQ(SessionDocument::read(file).placements, placements);
    if (olderNote) {
      EXPECT_TRUE(kept.isEmpty());
      EXPECT_TRUE(dialogs.alerts.empty());
    } else {
      ASSERT_EQ(kept.size(), 1);
      QFile aside(QFileInfo(file).absolutePath() + '/' + kept[0]);
      ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
      EXPECT_EQ(aside.readAll(), another);
      ASSERT_EQ(dialogs.alerts.size(), 1u);
      EXPECT_TRUE(dialogs.alerts[0].message.contains("was changed by another program"));
      aside.remove();
    }
    QDir(LayoutRecovery::folder()).removeRecursively();
  }
}

// A save at the signal may find another program's version of the file it writes (the library
// replaced by a sync tool, the layout's own file while its automatic save was under way) and
// keep it beside: the next start says so, with the kept layout when there is one, else on its
// own.
TEST_F(Ending, AFileKeptAsideAtASignalIsToldAtTheNextStart) {
  using namespace std::chrono_literals;
  struct Case {
    const char* name;
    bool layoutKept;  // an unsaved layout is kept too
    bool layoutSave;  // the layout's save, not the library's, finds the other version
  };
  for (const Case& c :
       {Case{"the library", false, false}, Case{"the library, with a kept layout", true, false},
        Case{"the layout's automatic save", false, true}}) {
    SCOPED_TRACE(c.name);
    start();
    finish(manager->clearLibraryAndStorage());
    writeImage(input("cat.png"), discOnTransparent(80, 60), "png");
    finish(manager->importFiles({input("cat.png")}, std::nullopt, *state));
    ASSERT_FALSE(manager->saveUnsavedLibrary());
    const QString file = c.layoutSave ? QFileInfo(input("Trip.glimra")).absoluteFilePath()
                                      : LibraryManager::autoLibraryURL();
    if (c.layoutSave) {
      state->addSticker(stickerNamed("cat").id, Point{50, 50}, Size{20, 15}, &undo);
      ASSERT_TRUE(state->writeDocument(file));
    }
    QByteArray another = "{\"from\": \"another program\"}";
    writeFileAtomically(file, another);
    if (c.layoutSave) {
      defaults.setBool("autoSave", true);
      state->addSticker(stickerNamed("cat").id, Point{90, 50}, Size{20, 15}, &undo);
      clock.advance(3s);
      ASSERT_TRUE(state->isAutosaving());
      delegate.endWithoutQuestions();  // before the save's outcome is taken up
      defaults.setBool("autoSave", false);
    } else {
      manager->renameSticker(stickerNamed("cat").id, "Tom", nullptr);
      if (c.layoutKept)
        state->addSticker(stickerNamed("Tom").id, Point{50, 50}, Size{20, 15}, &undo);
      endBySignal();
    }
    const QFileInfo info(file);
    const QStringList kept =
        info.dir().entryList({info.completeBaseName() + " *." + info.suffix()}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    const QString keptAs = info.dir().filePath(kept[0]);

    start();
    dialogs.alerts.clear();
    dialogs.alertAnswers = {{}};
    finish(delegate.reopenRecoveredLayout());
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].message.startsWith("Glimra was ended before"), c.layoutKept);
    EXPECT_TRUE(dialogs.alerts[0].informativeText.contains(keptAs));
    EXPECT_TRUE(dialogs.alerts[0].informativeText.contains(info.fileName()));
    // Once.
    start();
    dialogs.alerts.clear();
    finish(delegate.reopenRecoveredLayout());
    EXPECT_TRUE(dialogs.alerts.empty());
    QFile::remove(keptAs);
    QFile::remove(input("Trip.glimra"));
    QDir(LayoutRecovery::folder()).removeRecursively();
  }
}

// A save that kept another program's version aside says so in an alert: should the desktop end
// Glimra while that alert is still up, nobody has read it, and the next start tells it.
TEST_F(Ending, AFileKeptAsideWhoseAlertTheEndingCutsShortIsToldAtTheNextStart) {
  start();
  placeOneSticker();
  const QString file = QFileInfo(input("Trip.glimra")).absoluteFilePath();
  ASSERT_TRUE(state->writeDocument(file));
  writeFileAtomically(file, "{\"from\": \"another program\"}");
  state->addSticker(stickerNamed("cat").id, Point{90, 50}, Size{20, 15}, &undo);
  {
    // Gone once the application has ended (see ASignalToEndKeepsTheUnsavedLayoutForTheNextStart).
    TerminationSignals termination;
    delegate.endOnRequest(termination);
    dialogs.alerts.clear();
    dialogs.alertAnswers = {{}};
    // The modal loop of a real alert, which no answer ends here.
    dialogs.duringAlert = {QStringLiteral("was changed by another program"), [] {
                             std::raise(SIGTERM);
                             QEventLoop box;
                             box.exec();
                           }};
    QTimer::singleShot(0, [this] { state->save(); });
    EXPECT_EQ(runUntilEnded(), 0) << "the application did not end";
  }
  dialogs.duringAlert = {};
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  ASSERT_TRUE(dialogs.alerts[0].message.contains("was changed by another program"));
  const QStringList kept = QFileInfo(file).dir().entryList({"Trip *.glimra"}, QDir::Files);
  ASSERT_EQ(kept.size(), 1);

  reopenAtNextStart();
  ASSERT_EQ(dialogs.alerts.size(), 1u) << "the file kept aside was not told";
  EXPECT_TRUE(dialogs.alerts[0].informativeText.contains(kept[0]))
      << dialogs.alerts[0].informativeText.toStdString();
  QFile::remove(QFileInfo(file).dir().filePath(kept[0]));
}

// A save the disk holds up when the signal comes, of the layout as it was before its latest
// change, does not hold up the keep: the layout is kept and noted first, and when the save
// does end, the change since is still kept.
TEST_F(Ending, TheLayoutIsKeptWithoutWaitingForASaveUnderWay) {
  start();
  placeOneSticker();
  ASSERT_TRUE(state->writeDocument(input("Trip.glimra")));
  state->addSticker(stickerNamed("cat").id, Point{120, 80}, Size{20, 15}, &undo);
  const std::vector<Placement> saved = state->placements();
  // The slow disk: the writer's thread is held until the layout is kept elsewhere.
  std::atomic<bool> keptMeanwhile = false;
  state->documentFiles().writer().run([&keptMeanwhile](ImageTexts&) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kEventWaitCapMs) {
      if (!QDir(LayoutRecovery::folder()).entryList(QDir::Files).isEmpty()) {
        keptMeanwhile = true;
        return;
      }
      QThread::msleep(1);
    }
  });
  defaults.setBool("autoSave", true);
  state->autosaveIfNeeded();
  defaults.setBool("autoSave", false);
  state->addSticker(stickerNamed("cat").id, Point{160, 80}, Size{20, 15}, &undo);
  const std::vector<Placement> placements = state->placements();

  endBySignal();
  EXPECT_TRUE(keptMeanwhile) << "the keep waited for the save";
  EXPECT_EQ(SessionDocument::read(input("Trip.glimra")).placements, saved);
  const std::optional<json::Value> noted = recoveryNote();
  ASSERT_TRUE(noted) << "the change since the save was not kept";
  const QString kept = QString::fromStdString(noted->value("path", ""));
  ASSERT_FALSE(kept.isEmpty()) << noted->dump();
  EXPECT_EQ(SessionDocument::read(kept).placements, placements);
  QDir(LayoutRecovery::folder()).removeRecursively();
}

// A save under way that holds the layout as it stands is let finish, and nothing is kept: a
// keep beside it would only slow it down on a starved machine, so that both are cut off.
TEST_F(Ending, ASaveUnderWayHoldingTheLayoutIsLetFinishAndNothingIsKept) {
  start();
  placeOneSticker();
  ASSERT_TRUE(state->writeDocument(input("Trip.glimra")));
  state->addSticker(stickerNamed("cat").id, Point{120, 80}, Size{20, 15}, &undo);
  std::optional<HeldLayoutWriter> slowDisk(std::in_place, state->documentFiles().writer());
  defaults.setBool("autoSave", true);
  state->autosaveIfNeeded();
  defaults.setBool("autoSave", false);
  // The save goes on once the ending has noted what it does, its first step.
  std::vector<json::Value> notes;
  const QObject watch;
  QObject::connect(&defaults, &UserDefaults::changed, &watch, [&](const QString& key) {
    if (key != "recoveredLayout") return;
    if (const auto note = recoveryNote()) notes.push_back(*note);
    slowDisk->release();
  });

  endBySignal();
  for (const json::Value& note : notes) EXPECT_FALSE(note.contains("writing")) << note.dump();
  ASSERT_FALSE(notes.empty()) << "the save the ending waited for was not noted";
  EXPECT_EQ(SessionDocument::read(input("Trip.glimra")).placements.size(), 2u);
  EXPECT_FALSE(state->documentModified());
  EXPECT_FALSE(recoveryNote()) << "a saved layout was noted as kept";
  EXPECT_FALSE(QDir(LayoutRecovery::folder()).exists()) << "a keep was written";
}

using EndingDeathTest = Ending;

// A save that holds the layout as it stands, of a large layout to a slow stick whose sync takes
// longer than the desktop waits: once it has had the disk to itself for a while, the layout is
// kept beside it, where the ending keeps layouts, and the note on the disk names the kept file,
// while the save is still held. The desktop then kills the process, the save never ended. The
// library's change not saved yet (the automatic library within its quiet delay, on a disk that
// holds its write up) is written beside the keep, never ahead of it: the layout is kept while
// the library's write is still held, and a library write that ends after that lands too, the
// layout's save still held.
TEST_F(EndingDeathTest, ASaveHeldPastTheDeadlineHasTheLayoutKeptBesideIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  enum class LibraryWrite { free, heldForGood, heldUntilKept };
  struct Case {
    const char* name;
    LibraryWrite library;
    const char* told;
  };
  for (const Case& c : {
           Case{"the library written at once", LibraryWrite::free, "kept beside the save"},
           Case{"the library's write never ends", LibraryWrite::heldForGood,
                "kept beside the save"},
           Case{"the library's write ends after the keep", LibraryWrite::heldUntilKept,
                "kept beside the save.*the library saved"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          start();
          // The photo imported for the layout is a library change not saved yet.
          const std::vector<Placement> placements =
              changedSinceSaved(QFileInfo(input("Trip.glimra")).absoluteFilePath());
          const bool held = c.library != LibraryWrite::free;
          const auto librarySaved = [this] {
            return savedStickerNames() == std::vector<std::string>{"cat"};
          };
          // The slow stick: the save's file, written, is never synced and put in place; the
          // library's write is held until the layout is kept, or for good.
          QSemaphore never;
          state->documentFiles().writer().ownedFile().atMoments(
              {.beforePlace = [&never] { never.acquire(); }});
          QSemaphore libraryHeld;
          if (held) {
            manager->libraryFile().run([&libraryHeld] { libraryHeld.acquire(); });
            manager->libraryFile().ownedFile().atMoments({.afterPlace = [&librarySaved] {
              if (librarySaved()) std::fputs("the library saved\n", stderr);
              std::raise(SIGKILL);
            }});
          }
          defaults.setBool("autoSave", true);
          state->autosaveIfNeeded();
          const QObject watch;
          QObject::connect(&defaults, &UserDefaults::changed, &watch, [&](const QString& key) {
            const std::optional<json::Value> note = recoveryNote();
            if (key != "recoveredLayout" || !note || !note->contains("path")) return;
            const QString kept = QString::fromStdString(note->at("path").get<std::string>());
            // What the next start reads: the settings' file as it is, and the kept file.
            if (kept.startsWith(LayoutRecovery::folder()) &&
                readFile(defaults.filePath()).contains(kept.toUtf8()) &&
                SessionDocument::read(kept).placements == placements && !(held && librarySaved())) {
              std::fputs("kept beside the save\n", stderr);
            }
            if (c.library != LibraryWrite::heldUntilKept) std::raise(SIGKILL);
            libraryHeld.release();
          });
          TerminationSignals termination(nullptr, kEventWaitCap);
          delegate.endOnRequest(termination);
          QTimer::singleShot(0, [] { std::raise(SIGTERM); });
          runUntilEnded();
          std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), c.told);
  }
}

// "Save changes?" answered Save writes again while something landed during its write. Should
// the desktop end Glimra during that write, the ending keeps the layout and notes the layout's
// file as that write leaves it: no save starts after it to change the file under the note, and
// the command does not go on to drop the kept file with the document (New) or end a second time.
TEST_F(Ending, NoSaveStartsOnceTheEndingHasBegun) {
  struct Case {
    const char* name;
    std::function<void(Ending&)> command;
  };
  for (const Case& c : {Case{"New", [](Ending& t) { t.state->newDocument(&t.undo); }},
                        Case{"Quit", [](Ending& t) { t.delegate.requestQuit(); }}}) {
    SCOPED_TRACE(c.name);
    start();
    const QString file = QFileInfo(input("Trip.glimra")).absoluteFilePath();
    const std::vector<Placement> asked = changedSinceSaved(file);
    std::optional<HeldLayoutWriter> slowDisk(std::in_place, state->documentFiles().writer());
    dialogs.alerts.clear();
    dialogs.alertAnswers = {{save}};
    QTimer::singleShot(0, &delegate, [&] {
      QTimer::singleShot(0, &delegate, [&] {
        // A photo's import ends while the answer's write runs; then the desktop ends Glimra.
        state->addSticker(stickerNamed("cat").id, Point{160, 80}, Size{20, 15}, &undo);
        slowDisk->release();
        delegate.endWithoutQuestions();
      });
      c.command(*this);
    });
    EXPECT_EQ(runUntilEnded(), 0) << "the application did not end";
    slowDisk.reset();
    EXPECT_EQ(SessionDocument::read(file).placements.size(), asked.size())
        << "saved after the ending";

    reopenAtNextStart();
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_TRUE(dialogs.alerts[0].message.startsWith("Glimra was ended before"))
        << dialogs.alerts[0].message.toStdString();
    EXPECT_EQ(state->placements().size(), asked.size() + 1) << "the photo that landed is lost";
    EXPECT_EQ(state->documentURL(), file);
    // Its own file is as the ending noted it: saving it is no other program's version.
    dialogs.alerts.clear();
    ASSERT_TRUE(state->save());
    EXPECT_TRUE(dialogs.alerts.empty()) << dialogs.alerts[0].informativeText.toStdString();
    const QFileInfo info(file);
    EXPECT_TRUE(info.dir().entryList({info.completeBaseName() + " *"}, QDir::Files).isEmpty());
    QFile::remove(file);
    QDir(LayoutRecovery::folder()).removeRecursively();
  }
}

// The desktop ends Glimra while the quit's library save writes, just after a rename landed: the
// ending's own save writes the library with the rename, and the quit's save, which would write
// again for it, writes nothing after the ending.
TEST_F(Ending, TheQuitsLibrarySaveWritesNothingOnceTheEndingHasBegun) {
  start();
  writeImage(input("cat.png"), discOnTransparent(80, 60), "png");
  finish(manager->importFiles({input("cat.png")}, std::nullopt, *state));
  manager->libraryFile().waitForWrites();
  std::atomic<int> writes = 0;
  QSemaphore landed;
  manager->libraryFile().ownedFile().atMoments({.beforePlace = [&] {
    if (writes++ > 0) return;
    QMetaObject::invokeMethod(&delegate, [&] {
      manager->renameSticker(stickerNamed("cat").id, "Tom", nullptr);
      landed.release();
      delegate.endWithoutQuestions();
    });
    landed.tryAcquire(1, kEventWaitCapMs);
  }});
  QTimer::singleShot(0, &delegate, [this] { delegate.requestQuit(); });

  EXPECT_EQ(runUntilEnded(), 0) << "the application did not end";
  manager->libraryFile().ownedFile().atMoments({});
  EXPECT_EQ(writes, 2) << "the quit's save and the ending's";
  EXPECT_EQ(savedStickerNames(), std::vector<std::string>{"Tom"});
}

// The desktop may cut the ending off while the save it let finish writes, or just after that
// save placed the file: the next start says nothing of a layout that is in its file, says the
// changes could not be kept when the file is as it was, and removes what the cut save left
// under a temporary name beside it.
TEST_F(Ending, ASaveTheEndingWasCutOffInIsToldOnlyWhenItDidNotEnd) {
  for (const bool saved : {true, false}) {
    SCOPED_TRACE(saved ? "cut just after the save" : "cut while it writes");
    start();
    const QString file = QFileInfo(input("Trip.glimra")).absoluteFilePath();
    const std::vector<Placement> placements = changedSinceSaved(file);
    const QByteArray before = readFile(file);
    {
      std::optional<HeldLayoutWriter> slowDisk(std::in_place, state->documentFiles().writer());
      defaults.setBool("autoSave", true);
      state->autosaveIfNeeded();
      defaults.setBool("autoSave", false);
      // The ending's first step, and the last the process took.
      const LayoutEnding ending(*state);
      // A save cut off leaves the file as it was; the file it was writing is found later.
      std::optional<FileSizeLimit> cut;
      if (!saved) cut.emplace(64);
      slowDisk.reset();
      state->documentFiles().writer().waitForWrites();
    }
    const QString staged = stagedFileName(file);
    writeFileAtomically(staged, "{\"half\": ");
    setModifiedLongAgo(staged);

    reopenAtNextStart();
    EXPECT_FALSE(QFileInfo::exists(staged)) << "what the cut save wrote stays";
    EXPECT_FALSE(recoveryNote());
    if (saved) {
      EXPECT_TRUE(dialogs.alerts.empty()) << dialogs.alerts[0].informativeText.toStdString();
      EXPECT_EQ(SessionDocument::read(file).placements, placements);
    } else {
      EXPECT_EQ(readFile(file), before);
      ASSERT_EQ(dialogs.alerts.size(), 1u);
      EXPECT_TRUE(
          dialogs.alerts[0].informativeText.startsWith("Its unsaved changes could not be kept"))
          << dialogs.alerts[0].informativeText.toStdString();
    }
    QFile::remove(file);
    QDir(LayoutRecovery::folder()).removeRecursively();
  }
}

// The folders of kept layouts are cleared at the start of what a keep cut off with an earlier
// run left there under a temporary name, but not of the file a Save As of this run into one of
// them is writing.
TEST_F(Ending, TheClearingOfKeptLayoutsLeavesASaveUnderWayThere) {
  start();
  const QString earlier = stagedFileName(LayoutRecovery::folder() + "/Trip.glimra");
  writeFileAtomically(earlier, "{");
  setModifiedLongAgo(earlier);
  // Written now, as a save under way writes it.
  const QString underWay = stagedFileName(LayoutRecovery::folder() + "/Mine.glimra");
  writeFileAtomically(underWay, "{");
  finish(delegate.reopenRecoveredLayout());
  EXPECT_FALSE(QFileInfo::exists(earlier));
  EXPECT_TRUE(QFileInfo::exists(underWay)) << "a save under way lost its file";
  QDir(LayoutRecovery::folder()).removeRecursively();
}

// The desktop may kill the process at any step of the keep (SIGKILL after its patience ran
// out): the next start finds the layout wherever the keep was cut, offers a whole kept file as
// it offers one noted kept, removes a half one and says the changes could not be kept (those
// since the keep before, when there is one), and leaves nothing under a temporary name in the
// folder of kept layouts.
TEST_F(Ending, AKeepCutShortByAKillIsFoundAtTheNextStart) {
  enum class Cut { beforeWriting, whileWriting, writtenWhole, placed };
  struct Case {
    const char* name;
    Cut cut;
    bool keptBefore;  // the layout was kept by the run before, and reopened from there
    bool offered;
    bool earlier = false;  // what is offered is the keep before, without the latest change
  };
  for (const Case& c : {Case{"before writing", Cut::beforeWriting, false, false},
                        Case{"half written", Cut::whileWriting, false, false},
                        Case{"written, not yet in place", Cut::writtenWhole, false, true},
                        Case{"in place, not yet noted", Cut::placed, false, true},
                        Case{"kept before, before writing", Cut::beforeWriting, true, true, true},
                        Case{"kept before, half written", Cut::whileWriting, true, true, true},
                        Case{"kept before, written whole", Cut::writtenWhole, true, true}}) {
    SCOPED_TRACE(c.name);
    start();
    placeOneSticker();
    ASSERT_TRUE(state->writeDocument(input("Trip.glimra")));
    std::optional<QByteArray> keptEarlier;
    if (c.keptBefore) {
      state->addSticker(stickerNamed("cat").id, Point{60, 80}, Size{20, 15}, &undo);
      endBySignal();
      reopenAtNextStart();
      ASSERT_TRUE(state->documentFiles().keptLayoutFile());
      keptEarlier = readFile(*state->documentFiles().keptLayoutFile());
    }
    const std::vector<Placement> before = state->placements();
    state->addSticker(stickerNamed("cat").id, Point{120, 80}, Size{20, 15}, &undo);
    const std::vector<Placement> placements = state->placements();

    // The keep as far as it got: its outcome is never noted. Cut before writing, it is held
    // once noted and given up.
    std::optional<HeldLayoutWriter> keepHeld;
    if (c.cut == Cut::beforeWriting)
      keepHeld.emplace(state->documentFiles().writer(), HeldLayoutWriter::Line::apart);
    QFuture<LayoutRecovery::Kept> keeping = state->documentFiles().recovery().startKeeping();
    if (c.cut == Cut::beforeWriting) keeping.cancel();
    keepHeld.reset();
    keeping.waitForFinished();
    const QString kept =
        c.cut == Cut::beforeWriting
            ? QString::fromStdString(recoveryNote()->at("writing").at(0).get<std::string>())
            : keeping.result().path.value_or(QString());
    ASSERT_FALSE(kept.isEmpty());
    const QString staged = stagedFileName(kept);
    switch (c.cut) {
      case Cut::beforeWriting:
        break;
      case Cut::whileWriting:
      case Cut::writtenWhole: {
        ASSERT_TRUE(QFile::rename(kept, staged));
        if (keptEarlier) writeFileAtomically(kept, *keptEarlier);
        if (c.cut == Cut::whileWriting) {
          QFile file(staged);
          ASSERT_TRUE(file.resize(file.size() / 2));
        }
        break;
      }
      case Cut::placed:
        break;
    }
    // Left by some other write an earlier run cut off.
    const QString other = stagedFileName(LayoutRecovery::folder() + "/Other.glimra");
    writeFileAtomically(other, "{");
    setModifiedLongAgo(other);

    reopenAtNextStart();
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    const QString told = dialogs.alerts[0].informativeText;
    EXPECT_EQ(dialogs.alerts[0].message,
              QStringLiteral("Glimra was ended before \u201CTrip\u201D was saved."));
    EXPECT_FALSE(recoveryNote());
    EXPECT_TRUE(stagedFilesIn(LayoutRecovery::folder()).isEmpty()) << "a temporary file stays";
    EXPECT_TRUE(QFileInfo(input("Trip.glimra")).dir().entryList({"Trip *"}).isEmpty())
        << "a name held for the keep stays beside the layout";
    EXPECT_TRUE(QDir(LayoutRecovery::stateFolder()).entryList(QDir::Files).isEmpty())
        << "a name held for the keep stays in the state folder";
    if (!c.offered) {
      EXPECT_TRUE(told.startsWith("Its unsaved changes could not be kept")) << told.toStdString();
      EXPECT_TRUE(state->placements().empty());
      EXPECT_FALSE(QFileInfo::exists(kept));
    } else {
      EXPECT_EQ(state->placements(), c.earlier ? before : placements);
      EXPECT_TRUE(state->documentModified());
      EXPECT_EQ(state->documentFiles().keptLayoutFile(), kept);
      EXPECT_TRUE(told.contains(kept)) << told.toStdString();
      EXPECT_EQ(told.startsWith("Its latest changes could not be kept"), c.earlier)
          << told.toStdString();
      EXPECT_EQ(QDir(LayoutRecovery::folder()).entryList(QDir::Files).size(), 1);
    }
    QDir(LayoutRecovery::folder()).removeRecursively();
    QFile::remove(input("Trip.glimra"));
  }
}

// A file that takes a dated name beside the layout while the keep writes there (a save under
// way setting another program's version of the layout aside in the same second, the data folder
// not taking the keep) is never written over: it takes the next number, and the keep is where
// the note written before it said, which the next start opens.
TEST_F(Ending, AFileTakingTheKeepsNameMeanwhileIsNeverWrittenOver) {
  start();
  placeOneSticker();
  ASSERT_TRUE(state->writeDocument(input("Trips/Trip.glimra")));
  const QString trips = QFileInfo(*state->documentURL()).absolutePath();
  state->addSticker(stickerNamed("cat").id, Point{120, 80}, Size{20, 15}, &undo);
  const std::vector<Placement> placements = state->placements();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(LayoutRecovery::folder()).absolutePath()));
  QFile blocker(LayoutRecovery::folder());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  // Held once it is noted, before it writes.
  std::optional<HeldLayoutWriter> keepHeld(std::in_place, state->documentFiles().writer(),
                                           HeldLayoutWriter::Line::apart);
  QFuture<LayoutRecovery::Kept> keeping = state->documentFiles().recovery().startKeeping();
  const json::Value writing = recoveryNote()->at("writing");
  QString noted;
  for (const json::Value& target : writing) {
    const QString path = QString::fromStdString(target.get<std::string>());
    if (QFileInfo(path).absolutePath() == trips) noted = path;
  }
  ASSERT_FALSE(noted.isEmpty()) << recoveryNote()->dump();
  const QString stamp = QFileInfo(noted).completeBaseName().sliced(QStringLiteral("Trip ").size());
  const QByteArray another = "{\"from\": \"another program\"}";
  writeFileAtomically(trips + "/Other.glimra", another);
  const std::optional<QString> aside =
      renameToDatedName(trips + "/Other.glimra", trips, "Trip", stamp, "glimra");
  keepHeld.reset();
  const LayoutRecovery::Kept kept = keeping.result();
  state->documentFiles().recovery().note(kept);

  ASSERT_TRUE(aside);
  EXPECT_TRUE(readFile(*aside) == another) << "the file set aside was written over";
  ASSERT_TRUE(kept.path) << kept.failure.toStdString();
  EXPECT_EQ(*kept.path, noted);
  EXPECT_EQ(recoveryNote()->value("path", ""), noted.toStdString());
  EXPECT_EQ(SessionDocument::read(*kept.path).placements, placements);

  reopenAtNextStart();
  EXPECT_EQ(state->placements(), placements);
  EXPECT_TRUE(dialogs.alerts[0].informativeText.contains(noted));
  QFile::remove(*aside);
  QFile::remove(noted);
  QFile::remove(LayoutRecovery::folder());
}

// With Automatic Save on, the reopened layout is written to its own file a few seconds after
// the start, and its kept file goes: the alert, which is still up then, names the file the
// changes are saved to rather than one about to go.
TEST_F(Ending, AReopenedLayoutSavedAutomaticallyIsToldWhereItIsSaved) {
  using namespace std::chrono_literals;
  start();
  const QString file = QFileInfo(input("Trip.glimra")).absoluteFilePath();
  const std::vector<Placement> placements = changedSinceSaved(file);
  endBySignal();
  defaults.setBool("autoSave", true);

  reopenAtNextStart();
  ASSERT_TRUE(state->documentFiles().keptLayoutFile());
  const QString kept = *state->documentFiles().keptLayoutFile();
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].informativeText,
            "Its unsaved changes are open again and are saved automatically to "
            "\u201CTrip.glimra\u201D.");
  clock.advance(3s);
  state->finishSaves();
  EXPECT_EQ(SessionDocument::read(file).placements, placements);
  EXPECT_FALSE(state->documentModified());
  EXPECT_FALSE(QFileInfo::exists(kept));
  defaults.setBool("autoSave", false);
  QDir(LayoutRecovery::folder()).removeRecursively();
}

// The note naming the kept file stays until the layout is open again: a process ended while
// the file is read leaves it named for the start after.
TEST_F(Ending, TheKeptFileStaysNamedUntilTheLayoutIsOpenAgain) {
  start();
  placeOneSticker();
  endBySignal();
  start();
  dialogs.alertAnswers = {{}};
  QCoro::Task<void> reopening = delegate.reopenRecoveredLayout();
  EXPECT_TRUE(recoveryNote()) << "forgotten while the layout is read";
  finish(std::move(reopening));
  EXPECT_FALSE(recoveryNote());
  EXPECT_EQ(state->placements().size(), 1u);
  QDir(LayoutRecovery::folder()).removeRecursively();
}

// A layout reopened from the file it was kept in, and not changed since, is in that file
// already: the next signal names that file again rather than write it a second time, which on
// a busy machine could take longer than the desktop waits. Changed since, or its file written
// by something else meanwhile, it is kept afresh.
TEST_F(Ending, ALayoutReopenedAndUnchangedIsNotWrittenAgain) {
  struct Case {
    const char* name;
    std::function<void(Ending&, const QString& kept)> meanwhile;
    std::size_t placements;  // at the start after
  };
  for (const Case& c :
       {Case{"unchanged", nullptr, 1},
        Case{"changed",
             [](Ending&t, const QString&) {
               t.state->addSticker(t.stickerNamed("cat").id, Point{90, 50}, Size{20, 15}, &t.undo);
             },
             2},
        Case{"its file written meanwhile",
             [](Ending&, const QString&kept) {
               writeFileAtomically(kept, "{\"from\": \"another program\"}");
             },
             1}}) {
    SCOPED_TRACE(c.name);
    start();
    placeOneSticker();
    endBySignal();
    reopenAtNextStart();
    const std::optional<QString> kept = state->documentFiles().keptLayoutFile();
    ASSERT_TRUE(kept);
    if (c.meanwhile) c.meanwhile(*this, *kept);
    const std::optional<FileStamp> stamp = FileStamp::at(*kept);

    endBySignal();
    const std::optional<json::Value> noted = recoveryNote();
    ASSERT_TRUE(noted);
    EXPECT_EQ(noted->value("path", ""), kept->toStdString());
    EXPECT_EQ(FileStamp::at(*kept) == stamp, !c.meanwhile) << "written again, or not written";
    EXPECT_EQ(QDir(LayoutRecovery::folder()).entryList(QDir::Files).size(), 1);
    reopenAtNextStart();
    EXPECT_EQ(state->placements().size(), c.placements);
    EXPECT_TRUE(state->documentModified());
    QDir(LayoutRecovery::folder()).removeRecursively();
  }
}

// The kept file's name stays within what a file system takes whatever the title; when the
// data folder cannot take the file it goes beside the layout, else to the state folder; when
// nothing takes it the next start says so. The library is saved whatever becomes of the
// layout.
TEST_F(Ending, AnUnsavedLayoutIsKeptWhereverItFitsOrSaidLost) {
  enum class Where { data, own, state, nowhere };
  struct Case {
    const char* name;
    QString fileName;  // none: untitled
    bool dataFolderTaken;
    bool fullDisk;
    Where where;
  };
  // 115 letters of two bytes each: with the time it was kept, past 255 bytes.
  const QString longName = QString(115, QChar(0x00E9)) + ".glimra";
  for (const Case& c : {Case{"a long title", longName, false, false, Where::data},
                        Case{"data folder taken", "Trip.glimra", true, false, Where::own},
                        Case{"untitled, data folder taken", "", true, false, Where::state},
                        Case{"no room anywhere", "Trip.glimra", false, true, Where::nowhere}}) {
    SCOPED_TRACE(c.name);
    QFile::remove(LibraryManager::autoLibraryURL());
    start();
    placeOneSticker();
    if (!c.fileName.isEmpty()) {
      ASSERT_TRUE(state->writeDocument(input("Trips/" + c.fileName)));
      state->addSticker(stickerNamed("cat").id, Point{120, 80}, Size{20, 15}, &undo);
    }
    if (c.fullDisk) {
      // A background embedded in the layout makes it far larger than the library.
      SheetSettings settings = state->sheetSettings();
      settings.backgroundOverridePath =
          writeImage(input("noise.png"), noise(300), "png").toStdString();
      state->setSheetSettings(settings);
    }
    const std::vector<Placement> placements = state->placements();
    const QString title = state->documentTitle();
    QFile blocker(LayoutRecovery::folder());
    if (c.dataFolderTaken) {
      QDir().mkpath(QFileInfo(blocker).absolutePath());
      ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
      blocker.close();
    }
    {
      std::optional<FileSizeLimit> limit;
      if (c.fullDisk) limit.emplace(100'000);
      endBySignal();
    }
    EXPECT_EQ(savedStickerNames(), std::vector<std::string>{"cat"}) << "the library was lost";

    reopenAtNextStart();
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].message,
              QStringLiteral("Glimra was ended before \u201C%1\u201D was saved.").arg(title));
    if (c.where == Where::nowhere) {
      EXPECT_TRUE(
          dialogs.alerts[0].informativeText.startsWith("Its unsaved changes could not be kept"))
          << dialogs.alerts[0].informativeText.toStdString();
      EXPECT_TRUE(state->placements().empty());
    } else {
      ASSERT_TRUE(state->documentFiles().keptLayoutFile());
      const QFileInfo kept(*state->documentFiles().keptLayoutFile());
      const QString folder = c.where == Where::data  ? LayoutRecovery::folder()
                             : c.where == Where::own ? QFileInfo(input("Trips")).absoluteFilePath()
                                                     : LayoutRecovery::stateFolder();
      EXPECT_EQ(kept.absolutePath(), folder);
      EXPECT_LE(kept.fileName().toUtf8().size(), kMaxFileNameBytes);
      EXPECT_TRUE(kept.fileName().startsWith(title.left(100))) << kept.fileName().toStdString();
      EXPECT_TRUE(dialogs.alerts[0].informativeText.contains(kept.filePath()));
      EXPECT_EQ(state->placements(), placements);
      QFile::remove(kept.filePath());
    }
    QFile::remove(LayoutRecovery::folder());
    QDir(LayoutRecovery::folder()).removeRecursively();
  }
}

// The library's changes that cannot be saved as the process is told to end (a full disk) are
// told at the next start, once.
TEST_F(Ending, LibraryChangesLostAtASignalAreToldAtTheNextStart) {
  start();
  finish(delegate.reopenRecoveredLayout());
  // Far larger than the settings' file, which takes the note.
  writeImage(input("noise.png"), noise(300), "png");
  finish(manager->importFiles({input("noise.png")}, std::nullopt, *state));
  {
    const FileSizeLimit fullDisk(100'000);
    endBySignal();
  }
  EXPECT_TRUE(savedStickerNames().empty());

  reopenAtNextStart();
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].message,
            "Glimra was ended before the sticker library\u2019s changes were saved.");
  EXPECT_TRUE(dialogs.alerts[0].informativeText.contains("File too large"))
      << dialogs.alerts[0].informativeText.toStdString();
  dialogs.alerts.clear();
  finish(delegate.reopenRecoveredLayout());
  EXPECT_TRUE(dialogs.alerts.empty()) << "told twice";
}

// The ending waits for the library's write behind work the disk holds: before it waits, the
// settings' file says the library's last changes may be missing, which the next start tells
// should the desktop kill the process during the wait; once the write ends the note goes, and
// the next start says nothing.
TEST_F(Ending, ALibraryWriteTheEndingWaitsForIsNotedBeforeTheWait) {
  start();
  finish(delegate.reopenRecoveredLayout());
  writeImage(input("cat.png"), discOnTransparent(80, 60), "png");
  finish(manager->importFiles({input("cat.png")}, std::nullopt, *state));
  QSemaphore noted;
  const QObject watch;
  QObject::connect(&defaults, &UserDefaults::changed, &watch, [&](const QString& key) {
    if (key == EndingNotes::kUnsavedLibraryKey && defaults.object(EndingNotes::kUnsavedLibraryKey))
      noted.release();
  });
  // What the settings' file holds while the library's write is held: what the next start reads
  // if the desktop kills the process then.
  std::optional<json::Value> noteAtTheWait;
  manager->libraryFile().run([&] {
    if (!noted.tryAcquire(1, kEventWaitCapMs)) return;
    defaults.waitForWrites();
    noteAtTheWait = UserDefaults(defaults.filePath()).object(EndingNotes::kUnsavedLibraryKey);
  });
  endBySignal();
  EXPECT_EQ(savedStickerNames(), std::vector<std::string>{"cat"});
  ASSERT_TRUE(noteAtTheWait) << "nothing was noted before the wait";

  reopenAtNextStart();
  EXPECT_TRUE(dialogs.alerts.empty()) << dialogs.alerts[0].informativeText.toStdString();

  // The next start had the process been killed during the wait.
  defaults.setValue(EndingNotes::kUnsavedLibraryKey, *noteAtTheWait);
  reopenAtNextStart();
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].message,
            "Glimra was ended while the sticker library was being saved.");
  EXPECT_TRUE(dialogs.alerts[0].informativeText.startsWith(
      "The last changes to the library may be missing"))
      << dialogs.alerts[0].informativeText.toStdString();
}

// With the settings unwritable too (the whole home folder full), what became of the layout is
// noted in the file held ready for it, and the next start takes the note from there.
TEST_F(Ending, AnEndingTheSettingsCannotTakeIsNotedInTheFileHeldReady) {
  start();
  finish(delegate.reopenRecoveredLayout());
  placeOneSticker();
  ASSERT_TRUE(state->writeDocument(input("Trips/Trip.glimra")));
  state->addSticker(stickerNamed("cat").id, Point{120, 80}, Size{20, 15}, &undo);
  // Nothing can be written in the data folder's kept layouts, nor to the settings' file.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(LayoutRecovery::folder()).absolutePath()));
  QFile blocker(LayoutRecovery::folder());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  defaults.waitForWrites();
  ASSERT_TRUE(QFile::remove(defaults.filePath()));
  ASSERT_TRUE(QDir().mkpath(defaults.filePath()));
  // A file another program changed, which a save at the ending kept aside.
  noteKeptAsideAtEnd(defaults, input("Mine.glimlib"), input("Mine 2026-12-15 17.00.00.glimlib"));
  endBySignal();
  ASSERT_TRUE(QDir().rmdir(defaults.filePath()));
  ASSERT_FALSE(UserDefaults(defaults.filePath()).object("recoveredLayout"));

  // The next start, with the settings as their file holds them.
  UserDefaults next(defaults.filePath());
  EndingNotes::takeUp(next);
  const std::optional<json::Value> note = next.object("recoveredLayout");
  ASSERT_TRUE(note) << "the next start would say nothing";
  const QString kept = QString::fromStdString(note->value("path", ""));
  EXPECT_EQ(QFileInfo(kept).absolutePath(), QFileInfo(input("Trips")).absoluteFilePath());
  EXPECT_EQ(SessionDocument::read(kept).placements.size(), 2u);
  EXPECT_TRUE(takeKeptAsideAtEnd(next).contains("Mine 2026-12-15 17.00.00.glimlib"));
  // Taken up once: the next start after that one finds the file blank.
  next.waitForWrites();
  UserDefaults after(input("after/defaults.json"));
  EndingNotes::takeUp(after);
  EXPECT_FALSE(after.object("recoveredLayout"));
  QFile::remove(kept);
  QFile::remove(LayoutRecovery::folder());
}

// A library save that fails as the application quits (a full disk) keeps the application
// running when the user cancels, tries again when asked, and quits without it only when told.
TEST_F(Ending, ALibrarySaveThatFailsAtQuitLetsTheUserKeepTheChange) {
  struct Case {
    const char* name;
    int answer;
    bool quits;
  };
  constexpr int tryAgain = 0;
  constexpr int quitAnyway = 1;
  for (const Case& c : {Case{"cancelled", cancel, false}, Case{"tried again", tryAgain, true},
                        Case{"quit anyway", quitAnyway, true}}) {
    SCOPED_TRACE(c.name);
    start();
    finish(manager->clearLibraryAndStorage());
    writeImage(input("cat.png"), discOnTransparent(80, 60), "png");
    finish(manager->importFiles({input("cat.png")}, std::nullopt, *state));
    std::optional<FileSizeLimit> fullDisk(std::in_place, 64);
    dialogs.alerts.clear();
    dialogs.alertAnswers = {{c.answer}};
    // The user makes room before trying again.
    dialogs.duringAlert = {QStringLiteral("The sticker library could not be saved."), [&] {
                             if (c.answer == tryAgain) fullDisk.reset();
                           }};
    EXPECT_EQ(delegate.terminateReply(), c.quits);
    dialogs.duringAlert = {};
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].message, "The sticker library could not be saved.");
    EXPECT_TRUE(dialogs.alerts[0].informativeText.contains("File too large"))
        << dialogs.alerts[0].informativeText.toStdString();
    fullDisk.reset();
    if (c.answer == tryAgain) {
      EXPECT_EQ(savedStickerNames(), std::vector<std::string>{"cat"});
    } else if (c.answer == cancel) {
      // Still running: the next quit, with room again, saves it and asks nothing.
      EXPECT_TRUE(delegate.terminateReply());
      EXPECT_EQ(savedStickerNames(), std::vector<std::string>{"cat"});
      EXPECT_EQ(dialogs.alerts.size(), 1u);
    }
    QFile::remove(LibraryManager::autoLibraryURL());
  }
}

}  // namespace
}  // namespace glimra::testing
