#include <sys/stat.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

#include "document_fixture.h"
#include "model/session_document.h"
#include "platform/undo_manager.h"
#include "state/held_layout_writer.h"

namespace glimra {
namespace {

using namespace std::chrono_literals;
using testing::DocumentFixture;

struct AutosaveTest : DocumentFixture {
  void SetUp() override {
    layOut({makeSticker("heart")}, {0});
    ASSERT_TRUE(state->writeDocument(path("a.glimra")));
    previewRenders = 0;
  }
  void edit() {
    auto settings = state->sheetSettings();
    settings.sheetCopies += 1;
    state->setSheetSettings(settings);
  }
  // Lets a running automatic save's write end and its outcome reach the main thread.
  void finishAutosave() {
    const QDeadlineTimer deadline(10s);
    while (state->isAutosaving() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_FALSE(state->isAutosaving());
  }
  // An edit, and the automatic save it brings to its end.
  void editAndWait() {
    edit();
    clock.advance(3s);
    finishAutosave();
  }
  int savedCopies() const { return SessionDocument::read(path("a.glimra")).settings.sheetCopies; }
  QByteArray bytes(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

TEST_F(AutosaveTest, SavesThreeSecondsAfterTheLastEdit) {
  defaults.setBool("autoSave", true);
  for (int i = 0; i < 4; ++i) {
    edit();
    clock.advance(1s);
  }
  EXPECT_EQ(previewRenders, 0) << "edits every second keep postponing it";
  clock.advance(1999ms);
  EXPECT_EQ(previewRenders, 0);
  clock.advance(1ms);
  EXPECT_EQ(previewRenders, 1);
  EXPECT_TRUE(state->isAutosaving()) << "written on the worker";
  EXPECT_TRUE(state->documentModified()) << "not saved before the write has ended";
  finishAutosave();
  EXPECT_FALSE(state->documentModified());
  EXPECT_TRUE(state->lastSaved());
  EXPECT_EQ(savedCopies(), state->sheetSettings().sheetCopies);
  clock.advance(10s);
  EXPECT_EQ(previewRenders, 1);
}

// Changes the user chose not to save are not written while Open's panel is up: the automatic
// save due then waits, and the layout chosen replaces them. The panel closed, they stay unsaved.
TEST_F(AutosaveTest, ChangesAnsweredDontSaveAreNotWrittenWhileThePanelIsUp) {
  defaults.setBool("autoSave", true);
  const int saved = savedCopies();
  edit();
  dialogs.alertAnswers.push_back({1, false});  // Don't Save
  dialogs.openAnswers = {{}};
  dialogs.duringOpenPanel = [this] { clock.advance(3s); };
  UndoManager undo;
  state->openDocument(&undo);
  dialogs.duringOpenPanel = nullptr;
  EXPECT_FALSE(state->isAutosaving());
  EXPECT_EQ(previewRenders, 0);
  EXPECT_EQ(savedCopies(), saved);
  EXPECT_TRUE(state->documentModified());
}

TEST_F(AutosaveTest, WritesTheSameFileAsSave) {
  defaults.setBool("autoSave", true);
  auto settings = state->sheetSettings();
  settings.backgroundOverridePath = writeImage("background.png", 30, 40).toStdString();
  state->setSheetSettings(settings);
  ASSERT_TRUE(state->save());
  const QByteArray saved = bytes("a.glimra");
  ASSERT_TRUE(QFile::remove(path("a.glimra")));

  state->setDocumentModified(true);
  clock.advance(3s);
  finishAutosave();
  EXPECT_FALSE(state->documentModified());
  EXPECT_EQ(bytes("a.glimra"), saved);
}

TEST_F(AutosaveTest, AnEditDuringTheWriteStaysModifiedAndIsSavedNextTime) {
  defaults.setBool("autoSave", true);
  edit();
  clock.advance(3s);
  const int copied = state->sheetSettings().sheetCopies;
  edit();  // before the write's outcome reaches the main thread
  finishAutosave();
  EXPECT_TRUE(state->documentModified());
  EXPECT_EQ(savedCopies(), copied) << "the file holds the document as it was copied";

  clock.advance(3s);
  finishAutosave();
  EXPECT_FALSE(state->documentModified());
  EXPECT_EQ(savedCopies(), state->sheetSettings().sheetCopies);
}

TEST_F(AutosaveTest, ASaveFallingDueDuringTheWriteFollowsIt) {
  defaults.setBool("autoSave", true);
  edit();
  clock.advance(3s);
  edit();
  clock.advance(3s);
  EXPECT_EQ(previewRenders, 1) << "waits for the running write";
  finishAutosave();
  EXPECT_EQ(previewRenders, 2);
  EXPECT_FALSE(state->documentModified());
  EXPECT_EQ(savedCopies(), state->sheetSettings().sheetCopies);
}

TEST_F(AutosaveTest, AFailedWriteIsReportedAndStaysModified) {
  defaults.setBool("autoSave", true);
  // A folder where the file should be: nothing can be written there.
  ASSERT_TRUE(QDir().mkpath(path("b.glimra")));
  state->setDocumentURL(path("b.glimra"));
  dialogs.alertAnswers.push_back({});
  edit();
  clock.advance(3s);
  finishAutosave();
  EXPECT_TRUE(state->documentModified());
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].message, "The document “b.glimra” could not be saved.");

  ASSERT_TRUE(QDir(path("b.glimra")).removeRecursively());
  edit();
  clock.advance(3s);
  finishAutosave();
  EXPECT_FALSE(state->documentModified());
  EXPECT_EQ(dialogs.alerts.size(), 1u);
}

// A file that cannot be written is told once, not 3 s after every edit; it is told again
// after the user chose Save, or after a save succeeded.
TEST_F(AutosaveTest, AFileThatCannotBeWrittenIsToldOnceUntilSavedOrWrittenAgain) {
  defaults.setBool("autoSave", true);
  // A folder where the file should be: nothing can be written there, also for a user who
  // may write anything.
  ASSERT_TRUE(QDir().mkpath(path("b.glimra")));
  state->setDocumentURL(path("b.glimra"));
  dialogs.alertAnswers.assign(6, AlertAnswer{});

  editAndWait();
  EXPECT_EQ(dialogs.alerts.size(), 1u);
  editAndWait();
  editAndWait();
  EXPECT_EQ(dialogs.alerts.size(), 1u) << "told once";
  EXPECT_TRUE(state->documentModified()) << "the unsaved mark stays";

  EXPECT_FALSE(state->save());
  EXPECT_EQ(dialogs.alerts.size(), 2u) << "the user's Save tells its own failure";
  editAndWait();
  EXPECT_EQ(dialogs.alerts.size(), 3u) << "after the user chose Save, told again";
  editAndWait();
  EXPECT_EQ(dialogs.alerts.size(), 3u);

  ASSERT_TRUE(QDir(path("b.glimra")).removeRecursively());
  editAndWait();
  EXPECT_FALSE(state->documentModified());
  ASSERT_TRUE(QFile::remove(path("b.glimra")));
  ASSERT_TRUE(QDir().mkpath(path("b.glimra")));
  editAndWait();
  EXPECT_EQ(dialogs.alerts.size(), 4u) << "after a save succeeded, told again";
  for (const Alert& alert : dialogs.alerts) {
    EXPECT_EQ(alert.message, "The document “b.glimra” could not be saved.");
  }
}

// A layout the user made read-only is not written over behind their back: the automatic save
// fails and tells why once, the unsaved mark stays and the file is as it was; Save tells it
// again. Made writable again (and private), it is saved and stays private.
TEST_F(AutosaveTest, AReadOnlyLayoutIsToldAndLeftAsItWas) {
  defaults.setBool("autoSave", true);
  const QByteArray native = QFile::encodeName(path("a.glimra"));
  const auto mode = [&native] {
    struct stat info {};
    ::stat(native.constData(), &info);
    return info.st_mode & 07777;
  };
  const QByteArray saved = bytes("a.glimra");
  ASSERT_EQ(::chmod(native.constData(), 0444), 0);
  dialogs.alertAnswers.assign(2, AlertAnswer{});

  editAndWait();
  editAndWait();
  ASSERT_EQ(dialogs.alerts.size(), 1u) << "told once";
  EXPECT_EQ(dialogs.alerts[0].message, "The document “a.glimra” could not be saved.");
  EXPECT_EQ(dialogs.alerts[0].informativeText, "Could not save “a.glimra”: the file is read-only");
  EXPECT_TRUE(state->documentModified());
  EXPECT_EQ(bytes("a.glimra"), saved);
  EXPECT_EQ(mode(), 0444u);

  EXPECT_FALSE(state->save());
  EXPECT_EQ(dialogs.alerts.size(), 2u) << "the user's Save tells its own failure";
  EXPECT_TRUE(state->documentModified());
  EXPECT_EQ(bytes("a.glimra"), saved);

  ASSERT_EQ(::chmod(native.constData(), 0600), 0);
  editAndWait();
  EXPECT_FALSE(state->documentModified());
  EXPECT_EQ(savedCopies(), state->sheetSettings().sheetCopies);
  EXPECT_EQ(mode(), 0600u);
}

TEST_F(AutosaveTest, SaveWaitsForARunningAutosave) {
  defaults.setBool("autoSave", true);
  edit();
  clock.advance(3s);
  ASSERT_TRUE(state->isAutosaving());
  edit();
  ASSERT_TRUE(state->save());
  EXPECT_EQ(savedCopies(), state->sheetSettings().sheetCopies) << "the last write is the Save's";
  finishAutosave();
  EXPECT_FALSE(state->documentModified());
  EXPECT_EQ(savedCopies(), state->sheetSettings().sheetCopies);
}
// Saved by hand within the wait, on a disk slow enough that the save still writes when the wait
// ends: the automatic save looks once the write has ended, finds the change saved and writes
// nothing again. A save by hand that fails covers it too, its failure told once: the next
// change tries again.
TEST_F(AutosaveTest, ASaveByHandStillWritingWhenTheWaitEndsCoversIt) {
  defaults.setBool("autoSave", true);
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "the save fails" : "the save succeeds");
    if (fails) {
      // A folder where the file should be: nothing can be written there.
      ASSERT_TRUE(QDir().mkpath(path("b.glimra")));
      state->setDocumentURL(path("b.glimra"));
      dialogs.alertAnswers.push_back({});
    }
    edit();
    clock.advance(1s);
    const int renders = previewRenders;
    std::optional<testing::HeldLayoutWriter> held(std::in_place, state->documentFiles().writer());
    bool waitEnded = false;
    QTimer::singleShot(0, [&] {
      clock.advance(3s);
      waitEnded = true;
      EXPECT_EQ(previewRenders, renders + 1) << "a second copy queued behind the save";
      held->release();
    });
    EXPECT_EQ(state->save(), !fails);
    ASSERT_TRUE(waitEnded);
    held.reset();
    EXPECT_FALSE(state->isAutosaving()) << "written again right after the save";
    clock.advance(10s);
    EXPECT_EQ(previewRenders, renders + 1);
    EXPECT_EQ(state->documentModified(), fails);
    EXPECT_EQ(dialogs.alerts.size(), fails ? 1u : 0u);
  }
}

// "Save changes?" is up when the automatic save falls due: nothing is written beneath the
// question. Answered Cancel, the change stands, and the save that fell due meanwhile writes it.
TEST_F(AutosaveTest, AQuestionUpWhenTheSaveFallsDueHoldsItBackUntilItIsAnswered) {
  defaults.setBool("autoSave", true);
  UndoManager undo;
  const std::vector<std::pair<const char*, std::function<void()>>> roads{
      {"New", [&] { state->newDocument(&undo); }},
      {"Open...", [&] { state->openDocument(&undo); }},
      {"Open Recent", [&] { state->openDocumentAfterAsking(path("a.glimra"), &undo); }},
  };
  for (const auto& [name, ask] : roads) {
    SCOPED_TRACE(name);
    edit();
    const int renders = previewRenders;
    int rendersAtTheQuestion = -1;
    dialogs.alertAnswers.push_back({2, false});  // Cancel
    dialogs.duringAlert = {QStringLiteral("Save changes to"), [&] {
                             clock.advance(3s);
                             rendersAtTheQuestion = previewRenders;
                           }};
    ask();
    dialogs.duringAlert = {};
    EXPECT_EQ(rendersAtTheQuestion, renders) << "written beneath the question";
    EXPECT_TRUE(state->isAutosaving()) << "the save due is dropped";
    finishAutosave();
    EXPECT_FALSE(state->documentModified());
    EXPECT_EQ(savedCopies(), state->sheetSettings().sheetCopies);
  }
}

TEST_F(AutosaveTest, SavesOnlyWhenSwitchedOnWithAFileAndStillModified) {
  edit();
  clock.advance(5s);
  EXPECT_EQ(previewRenders, 0) << "off unless switched on";

  defaults.setBool("autoSave", true);
  edit();
  clock.advance(1s);
  ASSERT_TRUE(state->save());
  clock.advance(5s);
  EXPECT_EQ(previewRenders, 1) << "saved by hand within the wait: not saved again";

  state->setDocumentURL(std::nullopt);
  edit();
  clock.advance(5s);  // an untitled document would need the save panel, which is unscripted
  EXPECT_EQ(previewRenders, 1);
  EXPECT_TRUE(dialogs.savePanels.empty());
}

TEST_F(AutosaveTest, AGoneStateIsNotSaved) {
  defaults.setBool("autoSave", true);
  edit();
  state.reset();
  clock.advance(5s);
  EXPECT_EQ(previewRenders, 0);
}

}  // namespace
}  // namespace glimra
