#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <csignal>

#include "delegate_fixture.h"
#include "library/library_file_reader.h"
#include "platform/termination_signals.h"
#include "state/layout_recovery.h"
#include "support/file_size_limit.h"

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

  // Runs the application's event loop until something ends every loop; its exit code, or -1
  // when nothing did.
  static int runUntilEnded() {
    QTimer cap;
    cap.setSingleShot(true);
    QObject::connect(&cap, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    cap.start(kEventWaitCap);
    return QCoreApplication::exec();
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

    TerminationSignals termination;
    delegate.endOnRequest(termination);
    dialogs.alerts.clear();
    if (c.promptUp) {
      // What a box closed without a button answers.
      dialogs.alertAnswers = {{cancel}};
      // The modal loop of a real box, which no answer ends here.
      dialogs.duringAlert = [] {
        std::raise(SIGTERM);
        QEventLoop box;
        box.exec();
      };
      QTimer::singleShot(0, &delegate, &AppDelegate::requestQuit);
    } else {
      QTimer::singleShot(0, [hangUpToo = c.hangUpToo] {
        if (hangUpToo) std::raise(SIGHUP);
        std::raise(SIGTERM);
      });
    }
    EXPECT_EQ(runUntilEnded(), 0) << "the application did not end";
    dialogs.duringAlert = nullptr;
    EXPECT_EQ(dialogs.alerts.size(), c.promptUp ? 1u : 0u) << "no question after the signal";
    EXPECT_EQ(savedStickerNames(), std::vector<std::string>{"cat"});

    // The next start.
    start();
    dialogs.alerts.clear();
    dialogs.alertAnswers = {{}};
    finish(delegate.reopenRecoveredLayout());
    EXPECT_EQ(state->placements(), placements);
    EXPECT_TRUE(state->documentModified());
    EXPECT_FALSE(state->documentURL());
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    const QStringList kept = QDir(LayoutRecovery::folder()).entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept[0].startsWith(title + ' ')) << kept[0].toStdString();
    EXPECT_EQ(dialogs.alerts[0].message,
              QStringLiteral("Glimra was ended before \u201C%1\u201D was saved.").arg(title));
    EXPECT_TRUE(dialogs.alerts[0].informativeText.contains(kept[0]));
    // Once: the start after asks nothing.
    start();
    finish(delegate.reopenRecoveredLayout());
    EXPECT_TRUE(state->placements().empty());
    QDir(LayoutRecovery::folder()).removeRecursively();
  }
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
    writeImage(input("cat.png"), discOnTransparent(80, 60), "png");
    finish(manager->importFiles({input("cat.png")}, std::nullopt, *state));
    std::optional<FileSizeLimit> fullDisk(std::in_place, 64);
    dialogs.alerts.clear();
    dialogs.alertAnswers = {{c.answer}};
    // The user makes room before trying again.
    dialogs.duringAlert = [&] {
      if (c.answer == tryAgain) fullDisk.reset();
    };
    EXPECT_EQ(delegate.terminateReply(), c.quits);
    dialogs.duringAlert = nullptr;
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
