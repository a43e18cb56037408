#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>

#include "delegate_fixture.h"
#include "model/session_document.h"

namespace glimra::testing {
namespace {

using OpenFileQueue = DelegateFixture;

TEST_F(OpenFileQueue, FilesWaitForTheLibraryLoadThenOpenAtOnce) {
  const QString document = layout("Party.glimra");
  delegate.openURLs({document});  // no state yet: nothing to ask, nothing opened
  launch(false);
  delegate.openURLs({input("later.glimra")});
  EXPECT_EQ(delegate.pendingOpenURLs, (QStringList{document, input("later.glimra")}));
  delegate.flushPendingOpenURLs();
  EXPECT_FALSE(state->documentURL()) << "the load has not finished";

  delegate.launchLibraryLoaded = true;
  delegate.flushPendingOpenURLs();
  EXPECT_TRUE(delegate.pendingOpenURLs.isEmpty());
  EXPECT_TRUE(state->isOpeningDocument()) << "read on a worker, the window answering";
  EXPECT_FALSE(state->documentURL());
  settle();
  EXPECT_EQ(state->documentURL(), document) << "the first layout becomes the document";
  EXPECT_TRUE(dialogs.alerts.empty());
}

TEST_F(OpenFileQueue, FilesHandedOverAreRouted) {
  struct Case {
    const char* name;
    QStringList files;
    bool documentOpens;
    bool packageImported;
  };
  const QString first = layout("First.glimra");
  const QString second = layout("Second.glimtpl");
  const QString package = libraryPackage();
  const QString unknown = writeBytes(input("notes.txt"), "hello");
  const std::vector<Case> cases{
      {"a layout", {first}, true, false},
      {"two documents: the second skipped", {first, second}, true, false},
      {"a layout and a package", {package, first}, true, true},
      {"a package alone", {package}, false, true},
      {"a file of another kind", {unknown}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    finish(manager->clearLibraryAndStorage());
    state->resetToNewDocument(&undo);
    launch();
    delegate.openURLs(c.files);
    settle();
    EXPECT_EQ(state->documentURL(), c.documentOpens ? std::optional(first) : std::nullopt);
    EXPECT_EQ(groupNames(),
              c.packageImported ? std::vector<std::string>{"Shapes"} : std::vector<std::string>{});
    EXPECT_TRUE(dialogs.alerts.empty()) << "an untitled document without placements is let go";
  }
}

TEST_F(OpenFileQueue, CancelAtThePromptLeavesDocumentAndUndoHistoryAlone) {
  launch();
  placeOneSticker();
  const auto before = state->captureSnapshot();
  dialogs.alertAnswers.push_back({cancel});

  delegate.openURLs({layout("Party.glimra")});
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].message, QString::fromUtf8("Save changes to \u201cUntitled\u201d?"));
  EXPECT_EQ(dialogs.alerts[0].buttons, (QStringList{"Save", "Don't Save", "Cancel"}));
  EXPECT_EQ(state->captureSnapshot(), before);
  EXPECT_TRUE(undo.canUndo()) << "the placement can still be undone";
  undo.undo();
  EXPECT_TRUE(state->placements().empty());
}

TEST_F(OpenFileQueue, DontSaveOpensTheNewDocument) {
  launch();
  placeOneSticker();
  dialogs.alertAnswers.push_back({dontSave});
  const QString document = layout("Party.glimra");
  delegate.openURLs({document});
  settle();
  EXPECT_EQ(state->documentURL(), document);
  EXPECT_TRUE(state->placements().empty());
  EXPECT_FALSE(state->documentModified());
}

TEST_F(OpenFileQueue, UnreadableLayoutPutsThePreviousDocumentBack) {
  launch();
  placeOneSticker();
  const auto before = state->captureSnapshot();
  dialogs.alertAnswers = {{dontSave}, {0}};  // the prompt, then the error
  delegate.openURLs({writeBytes(input("broken.glimra"), "{ not json")});
  settle();
  EXPECT_EQ(dialogs.alerts.size(), 2u);
  EXPECT_EQ(state->captureSnapshot(), before);
  EXPECT_TRUE(undo.canUndo());
}

// A hand-over that fails after a later one opened its document leaves that document open: the
// one before both is not brought back.
TEST_F(OpenFileQueue, AFailedOpenLeavesTheDocumentALaterHandOverOpened) {
  launch();
  placeOneSticker();
  const QString party = layout("Party.glimra");
  dialogs.alertAnswers = {{dontSave}, {0}};  // the prompt, then the error
  delegate.openURLs({party});
  // Read behind the first on the same worker, it fails once the first has opened.
  delegate.openURLs({writeBytes(input("broken.glimra"), "{ not json")});
  settle();
  ASSERT_EQ(dialogs.alerts.size(), 2u);
  EXPECT_EQ(state->documentURL(), party);
  EXPECT_TRUE(state->placements().empty());
  EXPECT_FALSE(state->documentModified());
}

TEST_F(OpenFileQueue, AFailedOpenAfterSaveLeavesTheSavedDocumentUnmodified) {
  launch();
  placeOneSticker();
  dialogs.alertAnswers = {{save}, {0}};
  dialogs.saveAnswers = {input("Mine")};
  delegate.openURLs({writeBytes(input("broken.glimra"), "{ not json")});
  settle();
  ASSERT_EQ(dialogs.alerts.size(), 2u);
  EXPECT_EQ(state->documentURL(), QFileInfo(input("Mine.glimra")).absoluteFilePath());
  EXPECT_FALSE(state->documentModified());
  EXPECT_EQ(state->placements().size(), 1u);
}

// A package alone replaces no document: nothing is asked and the layout keeps its unsaved
// mark, so the next quit still asks.
TEST_F(OpenFileQueue, APackageAloneJoinsTheLibraryWithoutAQuestion) {
  const QString package = libraryPackage();
  launch();
  placeOneSticker();
  delegate.openURLs({package});
  settle();
  EXPECT_TRUE(dialogs.alerts.empty());
  EXPECT_TRUE(state->documentModified());
  EXPECT_EQ(state->placements().size(), 1u);
  EXPECT_EQ(groupNames().back(), "Shapes");
}

// A file handed over while New's "Save changes?" is up waits for the answer: no second
// question about a document that may be gone by then, and the file the user asked for is
// what stays open.
TEST_F(OpenFileQueue, AHandOverDuringThePromptOpensAfterTheAnswer) {
  struct Case {
    const char* name;
    std::deque<AlertAnswer> answers;
    std::size_t questions;
  };
  const std::vector<Case> cases{
      {"Don't Save", {{dontSave}, {save}}, 1},
      {"Cancel, then Don't Save when the file comes", {{cancel}, {dontSave}, {save}}, 2},
  };
  const QString road1 = layout("road1.glimra");
  const QString road2 = layout("road2.glimra");
  const QByteArray road1Bytes = fileBytes(road1);
  launch();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(state->openDocument(road2, &undo));
    placeOneSticker();
    dialogs.alerts.clear();
    dialogs.alertAnswers = c.answers;
    dialogs.duringAlert = {QStringLiteral("Save changes to"), [&] {
                             dialogs.duringAlert = {};
                             delegate.openURLs({road1});
                             settle();  // the alert's own loop goes on
                           }};
    state->newDocument(&undo);
    settle();

    ASSERT_EQ(dialogs.alerts.size(), c.questions);
    for (const Alert& alert : dialogs.alerts) {
      EXPECT_EQ(alert.message, QString::fromUtf8("Save changes to \u201croad2\u201d?"));
    }
    EXPECT_EQ(dialogs.alertAnswers.size(), 1u) << "one answer left unasked";
    EXPECT_EQ(state->documentURL(), road1);
    EXPECT_FALSE(state->documentModified());
    EXPECT_EQ(fileBytes(road1), road1Bytes) << "road1 was not written over";
  }
}

// A file handed over while Open's file picker is up, after its "Save changes?", opens once
// the picker is gone: nothing replaces the document beneath the picker. The picker closed
// without a choice, the changes given up for it are unsaved again, so the file handed over
// asks once more.
TEST_F(OpenFileQueue, AHandOverDuringOpensFilePickerOpensAfterIt) {
  const QString road1 = layout("road1.glimra");
  const QString road2 = layout("road2.glimra");
  launch();
  ASSERT_TRUE(state->openDocument(road2, &undo));
  placeOneSticker();
  dialogs.alerts.clear();
  dialogs.alertAnswers = {{dontSave}, {dontSave}};
  dialogs.openAnswers = {{}};  // the picker is closed without a choice
  std::optional<QString> beneathThePicker;
  dialogs.duringOpenPanel = [&] {
    dialogs.duringOpenPanel = nullptr;
    delegate.openURLs({road1});
    settle();  // the picker's own loop goes on
    beneathThePicker = state->documentURL();
  };
  state->openDocument(&undo);
  settle();

  EXPECT_EQ(beneathThePicker, road2);
  EXPECT_EQ(dialogs.alerts.size(), 2u);
  EXPECT_EQ(state->documentURL(), road1);
  EXPECT_FALSE(state->documentModified());
}

// A file handed over while any panel or alert of the application is up (each a modal window,
// whoever shows it: Save As, Export, Save as Template, an alert) opens once it has closed: the
// panel's answer goes to the document it was asked for, and the handed-over file then opens.
TEST_F(OpenFileQueue, AHandOverUnderAnyPanelOrAlertOpensAfterIt) {
  const QString road1 = layout("road1.glimra");
  const QString road2 = layout("road2.glimra");
  const QString chosen = input("chosen.glimra");
  window.show();
  launch();
  ASSERT_TRUE(state->openDocument(road2, &undo));
  settle();
  placeOneSticker();
  std::optional<QString> beneath;
  dialogs.saveAnswers = {chosen};
  dialogs.duringSavePanel = [&] {
    dialogs.duringSavePanel = nullptr;
    // The panel's window, modal as the real one is; the file comes while its loop runs.
    QDialog panel(&window);
    panel.setModal(true);
    QTimer::singleShot(0, &panel, [&] {
      delegate.openURLs({road1});
      settle();
      beneath = state->documentURL();
      panel.reject();
    });
    panel.exec();
  };
  state->saveAs();
  settle();

  EXPECT_EQ(beneath, road2) << "nothing opened beneath the panel";
  EXPECT_EQ(SessionDocument::read(chosen).placements.size(), 1u)
      << "Save As wrote the document it was asked for";
  EXPECT_EQ(state->documentURL(), road1);
  EXPECT_FALSE(state->documentModified());
}

}  // namespace
}  // namespace glimra::testing
