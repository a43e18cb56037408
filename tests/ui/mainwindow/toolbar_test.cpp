/*
 * Checks that the toolbar's label mode stays in step in three places: the stored setting, the
 * ToolbarDisplayMode object and the style of the attached QToolBar. A change may start at any of
 * the three, and the tests expect the other two to agree straight after the call, without running
 * the event loop. The remaining tests cover the document title with its count, the width limit of
 * its label, and the sizes of the action buttons in both modes.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <functional>
#include <vector>

#include "geometry/deferred_cut_resolver.h"
#include "library/library_manager.h"
#include "model/sheet_settings.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "ui/mainwindow/document_status_label.h"
#include "ui/mainwindow/toolbar_action_controls.h"
#include "ui/mainwindow/toolbar_button.h"
#include "ui/mainwindow/toolbar_display_mode.h"

namespace glimra {
namespace {

class ToolbarModeFixture : public ::testing::Test {
 protected:
  // Declared before the defaults, whose initializer asks it for a path; members are built in this
  // order and destroyed in reverse, so the folder outlives the store that uses it.
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  QToolBar toolbar;
  // An empty result means that the key was never written, which the tests keep apart from a stored
  // false.
  std::optional<bool> stored() const { return defaults.boolean(toolbarShowsLabelsKey); }
};

TEST_F(ToolbarModeFixture, FirstLaunchShowsIconsOnlyAndStoresNothing) {
  ToolbarDisplayMode mode(defaults);
  mode.attach(&toolbar);
  EXPECT_FALSE(mode.showsLabels());
  EXPECT_EQ(toolbar.toolButtonStyle(), Qt::ToolButtonIconOnly);
  // This asks whether the optional holds a value at all, so a stored false would fail here too.
  EXPECT_FALSE(stored());
}

TEST_F(ToolbarModeFixture, ChoosingAModeInTheToolbarChangesTheSetting) {
  ToolbarDisplayMode mode(defaults);
  mode.attach(&toolbar);
  struct Step {
    Qt::ToolButtonStyle chosen;
    bool showsLabels;
  };
  // Text only also counts as showing labels. The mode must take that in without pushing its own
  // text-beside-icon style back onto the toolbar, or the second step would lose the user's choice.
  for (const Step step :
       {Step{Qt::ToolButtonTextBesideIcon, true}, Step{Qt::ToolButtonTextOnly, true},
        Step{Qt::ToolButtonIconOnly, false}}) {
    toolbar.setToolButtonStyle(step.chosen);
    EXPECT_EQ(mode.showsLabels(), step.showsLabels) << step.chosen;
    EXPECT_EQ(toolbar.toolButtonStyle(), step.chosen) << "the toolbar keeps the user's mode";
  }
  EXPECT_EQ(stored(), false);
}

TEST_F(ToolbarModeFixture, TheSettingRestylesTheToolbar) {
  ToolbarDisplayMode mode(defaults);
  mode.attach(&toolbar);
  // Starts from a style the setting itself never picks: turning labels off and on again ends at
  // text beside icon, not at the earlier text only.
  toolbar.setToolButtonStyle(Qt::ToolButtonTextOnly);
  mode.setShowsLabels(false);
  EXPECT_EQ(toolbar.toolButtonStyle(), Qt::ToolButtonIconOnly);
  mode.setShowsLabels(true);
  EXPECT_EQ(toolbar.toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  EXPECT_EQ(stored(), true);
}

TEST_F(ToolbarModeFixture, SettingTheCurrentValueWritesNothingButABoundAssignmentStores) {
  ToolbarDisplayMode mode(defaults);
  QSignalSpy writes(&defaults, &UserDefaults::changed);
  // Labels are already off by default, so this call changes nothing and must not write. The assign
  // call below stores the same value regardless, which turns a missing key into an explicit false.
  mode.setShowsLabels(false);
  EXPECT_EQ(writes.count(), 0);
  mode.assignShowsLabels(false);
  EXPECT_EQ(writes.count(), 1);
  EXPECT_EQ(stored(), false);
}

TEST_F(ToolbarModeFixture, ASettingMadeBeforeAttachingAppliesAtAttachment) {
  ToolbarDisplayMode mode(defaults);
  // With no toolbar attached yet, the value can only go to the store; attaching then has to apply
  // it.
  mode.setShowsLabels(true);
  EXPECT_EQ(stored(), true);
  mode.attach(&toolbar);
  EXPECT_EQ(toolbar.toolButtonStyle(), Qt::ToolButtonTextBesideIcon);

  QToolBar second;
  mode.attach(&second);
  EXPECT_EQ(second.toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  // Were the first toolbar still followed, this would switch the labels off, as a style chosen in
  // an attached toolbar does.
  toolbar.setToolButtonStyle(Qt::ToolButtonIconOnly);
  EXPECT_TRUE(mode.showsLabels()) << "the old toolbar is no longer followed";
  // A second mode on the same defaults stands for the next launch: it has to take its starting
  // value from the store.
  ToolbarDisplayMode next(defaults);
  EXPECT_TRUE(next.showsLabels()) << "read back at the next launch";
}

// The settings window writes the stored value itself (its switch, its reset to defaults); the
// mode, the toolbar and the toolbar's buttons follow at once, without a restart.
TEST_F(ToolbarModeFixture, FollowsTheStoredValueWrittenElsewhere) {
  ToolbarDisplayMode mode(defaults);
  mode.attach(&toolbar);
  // The application state gets a store of its own, so that the writes below reach only the one the
  // mode listens to.
  QTemporaryDir stateFolder;
  UserDefaults stateDefaults(stateFolder.filePath("defaults.json"));
  AppState state(AppState::Services{nullptr, &stateDefaults});
  LibraryManager library;
  UndoManager undo;
  DeferredCutResolver cuts(nullptr);
  ToolbarActionControls controls({state, library, undo, cuts}, mode);
  QSignalSpy published(&mode, &ToolbarDisplayMode::showsLabelsChanged);
  struct Write {
    const char* what;
    std::function<void(UserDefaults&)> write;
    bool showsLabels;
  };
  // Each row starts from the value the row before it left behind, so their order matters: every
  // write has to be a real change for the count at the end to hold.
  const std::vector<Write> writes = {
      {"switch on", [](UserDefaults& d) { d.setBool(toolbarShowsLabelsKey, true); }, true},
      {"switch off", [](UserDefaults& d) { d.setBool(toolbarShowsLabelsKey, false); }, false},
      {"switch on again", [](UserDefaults& d) { d.setBool(toolbarShowsLabelsKey, true); }, true},
      {"reset to defaults", [](UserDefaults& d) { d.setBool(toolbarShowsLabelsKey, false); },
       false},
      {"on, then key removed",
       [](UserDefaults& d) {
         // Two changes in one row: labels go on, then removing the key brings back the default of
         // off. Only the final state is compared, but both are published.
         d.setBool(toolbarShowsLabelsKey, true);
         d.remove(toolbarShowsLabelsKey);
       },
       false},
  };
  for (const Write& w : writes) {
    SCOPED_TRACE(w.what);
    w.write(defaults);
    EXPECT_EQ(mode.showsLabels(), w.showsLabels);
    EXPECT_EQ(toolbar.toolButtonStyle(), toolbarStyleFor(w.showsLabels));
    const QSize button = controls.buttons().front()->sizeHint();
    // 29 is the width of a button that shows its icon alone, so anything wider means that the
    // title is showing.
    EXPECT_EQ(button.width() > 29, w.showsLabels) << "the buttons' labels follow";
  }
  // The first four rows make one change each and the last makes two, which gives 6.
  EXPECT_EQ(published.count(), 6) << "each change is published once";
}

TEST(DocumentStatus, TitleDotAndCount) {
  QTemporaryDir folder;
  UserDefaults defaults(folder.filePath("defaults.json"));
  AppState state(AppState::Services{nullptr, &defaults});
  struct Case {
    const char* name;
    std::optional<QString> url;
    std::size_t placements;
    MediaType media;
    bool modified;
    DocumentStatus expected;
  };
  // The expected status holds the title, the modified flag and the count text. An empty sheet has
  // no count text, one placement takes the singular, and a print-only sheet counts images instead
  // of stickers. The title is the file's name without folder or extension.
  const std::vector<Case> cases{
      {"untitled, empty", std::nullopt, 0, MediaType::printAndCut, false, {"Untitled", false, {}}},
      {"one sticker",
       std::nullopt,
       1,
       MediaType::printAndCut,
       false,
       {"Untitled", false, "1 sticker"}},
      {"print-only sheet",
       "/tmp/Party.glimra",
       3,
       MediaType::printOnly,
       true,
       {"Party", true, "3 images"}},
  };
  // All cases share one state, so each turn sets every input again, including the URL back to
  // none, and nothing carries over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.setDocumentURL(c.url);
    state.setPlacements(std::vector<Placement>(c.placements));
    SheetSettings settings = state.sheetSettings();
    settings.mediaType = c.media;
    state.setSheetSettings(settings);
    state.setDocumentModified(c.modified);
    EXPECT_EQ(documentStatus(state), c.expected);
  }
}

TEST(DocumentStatusLabel, ALongTitleNeverWidensTheLabel) {
  QTemporaryDir folder;
  UserDefaults defaults(folder.filePath("defaults.json"));
  AppState state(AppState::Services{nullptr, &defaults});
  state.setDocumentURL("/tmp/" + QString(200, u'x') + ".glimra");
  DocumentStatusLabel label(state);
  // Equality rather than an upper bound: a title this long has to use the full width allowed, not
  // collapse below it.
  EXPECT_EQ(label.sizeHint().width(), DocumentStatusLabel::maximumWidth);
}

TEST(ToolbarButtons, FollowTheLabelMode) {
  QTemporaryDir folder;
  UserDefaults defaults(folder.filePath("defaults.json"));
  AppState state(AppState::Services{nullptr, &defaults});
  // The controls are declared after the mode and the services handed to them, so they are
  // destroyed first.
  ToolbarDisplayMode mode(defaults);
  LibraryManager library;
  UndoManager undo;
  DeferredCutResolver cuts(nullptr);
  ToolbarActionControls controls({state, library, undo, cuts}, mode);
  QStringList titles;
  for (ToolbarButton* button : controls.buttons()) {
    // The titles are set even while only icons show; the mode decides whether they take up room.
    titles.append(button->text());
    EXPECT_EQ(button->sizeHint(), QSize(29, 29));
  }
  EXPECT_EQ(titles, (QStringList{"Undo", "Redo", "Save", "Open", "New"}));
  mode.setShowsLabels(true);
  for (ToolbarButton* button : controls.buttons()) {
    EXPECT_EQ(button->sizeHint().height(), 29);
    EXPECT_GT(button->sizeHint().width(), 12 + 14 + 5 + 12) << "symbol, title and padding";
  }
}

}  // namespace
}  // namespace glimra
