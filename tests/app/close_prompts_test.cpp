#include <gtest/gtest.h>

#include "delegate_fixture.h"

namespace glimra::testing {
namespace {

using ClosePrompts = DelegateFixture;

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
