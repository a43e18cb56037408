/*
 * Checks which menu commands are available in a given situation and what they do when chosen. The
 * rule tests hand a CommandContext to commandEnabled without a window; the MenuFixture tests build
 * a real menu bar over a sample state and press its items and keys. Items hold a copy of the
 * rules' outcome, which catches up when a command is triggered, the event loop turns, refresh is
 * called or the Edit menu opens, so a test has to cause one of these before it reads an item.
 * Dialogs are faked, and hooks stand in for the application.
 */
#include "app/app_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <map>
#include <set>

#include "app/app_command.h"
#include "state/recent_documents.h"
#include "state/state_edit_fixture.h"
#include "support/fake_dialogs.h"

namespace glimra {
namespace {

using testing::FakeDialogs;
using testing::StateEditScene;

// Situations the availability table is run against; arrange turns each into a state by changing
// the sample scene as little as the situation needs.
enum class Scene { noDocument, emptySheet, selection, lockedLayout, pathEditing, printOnly };

// The state as each row of the table has it; null for no document.
AppState* arrange(StateEditScene& scene, Scene kind) {
  // The state stays owned by the scene, so the pointer returned is good only as long as the scene
  // lives.
  AppState& state = *scene.state;
  switch (kind) {
    case Scene::noDocument:
      return nullptr;
    case Scene::emptySheet:
      // The selection is emptied along with the placements, so it does not name stickers that are
      // no longer on the sheet.
      state.setPlacements({});
      state.setSelection({});
      break;
    // The sample scene starts out with a placement selected, so there is nothing to change.
    case Scene::selection:
      break;
    case Scene::lockedLayout:
      state.setLayoutLocked(true);
      break;
    case Scene::pathEditing:
      state.editSession().setPathEditStickerID(scene.stickerID);
      state.editSession().setPathEditPlacementID(scene.p2);
      break;
    case Scene::printOnly: {
      // Settings are replaced as a whole: changing a copy and writing it back keeps the other
      // settings as they were.
      SheetSettings settings = state.sheetSettings();
      settings.mediaType = MediaType::printOnly;
      state.setSheetSettings(settings);
      break;
    }
  }
  return &state;
}

TEST(AppCommandRules, EveryCommandInEverySituation) {
  using C = AppCommand;
  // Always on, whatever the state: they need none.
  const std::set<C> always{
      C::about, C::checkForUpdates, C::newDocument, C::openDocument, C::settings,
      C::quit,  C::paste,           C::showRulers,  C::help,         C::news};
  const std::set<C> withState{C::save,           C::saveAs,         C::zoomIn,
                              C::zoomOut,        C::fitSheet,       C::actualSize,
                              C::showCutPreview, C::showBackground, C::lockLayout};
  const std::set<C> withPlacements{C::saveAsTemplate, C::exportPNG, C::exportPDF,
                                   C::exportDebugFiles, C::selectAll};
  const std::set<C> withSelection{C::copy, C::deselectAll, C::zoomToFitSelection};
  const std::set<C> editable{C::deleteSelection, C::duplicate, C::autoPack, C::shufflePack};
  // The middle of three placements is selected, so it can go either way.
  const std::set<C> layering{C::moveForward, C::moveBackward};

  const auto unite = [](std::initializer_list<std::set<C>> sets) {
    std::set<C> all;
    for (const auto& set : sets) all.insert(set.begin(), set.end());
    return all;
  };
  const std::set<C> full =
      unite({always, withState, withPlacements, withSelection, editable, layering});
  // Each row is the full list of what is on, so a command wrongly enabled fails as surely as one
  // missing. Locking the layout takes away deleting, duplicating and packing but leaves the two
  // layering commands. Editing a path or a print-only sheet takes nothing away.
  const std::map<Scene, std::set<C>> enabled{
      {Scene::noDocument, always},
      // The library still holds a sticker, so packing is offered.
      {Scene::emptySheet, unite({always, withState, {C::autoPack, C::shufflePack}})},
      {Scene::selection, full},
      {Scene::lockedLayout, unite({always, withState, withPlacements, withSelection, layering})},
      {Scene::pathEditing, full},
      {Scene::printOnly, full},
  };
  for (const auto& [kind, expected] : enabled) {
    // Each row gets a fresh scene, because arrange alters the state it is given.
    StateEditScene scene;
    const CommandContext context = CommandContext::of(arrange(scene, kind));
    // Walks the enumeration by number and relies on news being its last value. A command added
    // after news would go untested here.
    for (int i = 0; i <= static_cast<int>(C::news); ++i) {
      const auto command = static_cast<C>(i);
      EXPECT_EQ(commandEnabled(command, context), expected.contains(command))
          << "situation " << static_cast<int>(kind) << ", command " << i;
    }
  }
}

TEST(AppCommandRules, PackingWantsALibrarySticker) {
  StateEditScene scene;
  // The counterpart of the emptySheet row above, where a library sticker alone is enough to offer
  // packing.
  scene.state->setLibrary({});
  const CommandContext context = CommandContext::of(scene.state.get());
  EXPECT_FALSE(commandEnabled(AppCommand::autoPack, context));
  EXPECT_FALSE(commandEnabled(AppCommand::shufflePack, context));
  EXPECT_EQ(autoPackTitle(context), "Auto-Pack Sheet");
}

// The menu bar of a window over the scene's state, as the application builds it.
struct MenuFixture : ::testing::Test, StateEditScene {
  FakeDialogs dialogs;
  QMainWindow window;
  // What findState answers. Setting it to null poses as having no document, while windowState goes
  // on returning the scene's state.
  AppState* found = state.get();
  int settingsOpened = 0;
  // Members are built in declaration order, so the window, the dialogs and found have to stand
  // above this one. Destruction runs the other way round, so the commands go before the window
  // whose menu bar they refer to.
  AppCommands commands{*window.menuBar(), dialogs, defaults, hooks()};

  AppCommands::Hooks hooks() {
    AppCommands::Hooks hooks;
    // The hooks read the fixture through this at the time of the call, so a later change to found
    // is seen. They must not outlive the fixture.
    hooks.findState = [this] { return found; };
    hooks.undoManager = [this] { return &undo; };
    hooks.windowState = [this] { return state.get(); };
    hooks.openSettings = [this] { ++settingsOpened; };
    return hooks;
  }

  // Ties the items to the state, so that changes made directly on it, not through a command, reach
  // them too.
  MenuFixture() { commands.watch(state.get()); }

  QStringList recentMenuTexts() {
    // Rebuilding first makes the texts show the recent list as it is at this call.
    commands.rebuildOpenRecentMenu();
    QStringList texts;
    for (QAction* item : commands.openRecentMenu()->actions()) {
      texts.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    return texts;
  }
};

TEST_F(MenuFixture, ItemsFollowTheStateAndRefuseWhatTheirRuleDisables) {
  QAction* remove = commands.action(AppCommand::deleteSelection);
  EXPECT_TRUE(remove->isEnabled());
  EXPECT_EQ(remove->shortcuts(),
            (QList<QKeySequence>{QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}));

  // A triggered command brings the items up to date itself: remove is off below without a turn of
  // the event loop in between.
  commands.action(AppCommand::lockLayout)->trigger();
  EXPECT_TRUE(state->layoutLocked());
  EXPECT_TRUE(state->documentModified());
  EXPECT_FALSE(remove->isEnabled());
  // Calling perform bypasses the disabled item, so the rule has to hold there as well. All three
  // placements must stay.
  commands.perform(AppCommand::deleteSelection);
  EXPECT_EQ(state->placements().size(), 3u);

  // Another change reaches the items on the next turn of the event loop.
  state->setLayoutLocked(false);
  QCoreApplication::processEvents();
  EXPECT_TRUE(remove->isEnabled());
  remove->trigger();
  EXPECT_EQ(state->placements().size(), 2u);
  EXPECT_TRUE(state->selection().empty());
  // Deleting emptied the selection, and copy needs one. The item learns of it only once the event
  // loop has turned.
  QCoreApplication::processEvents();
  EXPECT_FALSE(commands.action(AppCommand::copy)->isEnabled());

  // Without a state only the items that need none are on.
  found = nullptr;
  commands.refresh();
  EXPECT_FALSE(commands.action(AppCommand::save)->isEnabled());
  EXPECT_TRUE(commands.action(AppCommand::openDocument)->isEnabled());
  // With no state to ask, the check marks take fixed values: cut preview on, layout lock off.
  EXPECT_TRUE(commands.action(AppCommand::showCutPreview)->isChecked());
  EXPECT_FALSE(commands.action(AppCommand::lockLayout)->isChecked());
}

TEST_F(MenuFixture, ZoomAndSelectionItemsAct) {
  // Zooming out from 4.0 to 3.2 is a division by 1.25. The same factor upwards from 3.5 would give
  // 4.375, so the 4.0 expected here is the upper limit, not a full step.
  state->canvasView().setZoom(3.5);
  commands.action(AppCommand::zoomIn)->trigger();
  EXPECT_DOUBLE_EQ(state->canvasView().zoom(), 4.0);
  commands.action(AppCommand::zoomOut)->trigger();
  EXPECT_DOUBLE_EQ(state->canvasView().zoom(), 3.2);

  commands.action(AppCommand::selectAll)->trigger();
  EXPECT_EQ(state->selection().size(), 3u);
  commands.action(AppCommand::deselectAll)->trigger();
  EXPECT_TRUE(state->selection().empty());

  // The rulers are a setting kept in the user defaults, whereas the background belongs to the
  // state, so the two are looked up in different places.
  commands.action(AppCommand::showRulers)->trigger();
  EXPECT_EQ(defaults.boolean("showRulers"), false);
  commands.action(AppCommand::showBackground)->trigger();
  EXPECT_FALSE(state->showBackground());
}

TEST_F(MenuFixture, PasteGoesToTheTextFieldBeingEdited) {
  QLineEdit field(&window);
  window.show();
  QApplication::setActiveWindow(&window);
  field.setFocus();
  // The paste target depends on the focus, so without it the checks below would say nothing about
  // the field.
  ASSERT_EQ(QApplication::focusWidget(), &field);
  QApplication::clipboard()->setText(QStringLiteral("typed"));

  commands.action(AppCommand::paste)->trigger();
  EXPECT_EQ(field.text(), "typed");
  EXPECT_EQ(state->placements().size(), 3u);
}

TEST(AppCommandRules, UndoAndRedoFollowTheUndoManagerAndNameItsStep) {
  struct Case {
    bool canUndo, canRedo;
  };
  // Four pairs of flags, each with and without a state, make eight contexts, in which only the
  // undo manager's flags may decide.
  for (const Case c :
       {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    for (const bool hasState : {false, true}) {
      CommandContext context;
      context.hasState = hasState;
      context.canUndo = c.canUndo;
      context.canRedo = c.canRedo;
      EXPECT_EQ(commandEnabled(AppCommand::undo, context), c.canUndo);
      EXPECT_EQ(commandEnabled(AppCommand::redo, context), c.canRedo);
    }
  }
  EXPECT_EQ(undoItemTitle("Undo", "Move Sticker"), "Undo Move Sticker");
  // An empty step name leaves the bare verb, with no space after it.
  EXPECT_EQ(undoItemTitle("Redo", ""), "Redo");
}

// The Edit menu's first items undo and redo the window's steps and say which; the keys reach
// them from whatever has the focus, except that a text field being edited keeps its own undo:
// while it has typing to undo or redo, the pair shows that history alone.
TEST_F(MenuFixture, UndoAndRedoItemsActOnTheWindowsStepsAndTextFieldsKeepTheirOwn) {
  QAction* undoItem = commands.action(AppCommand::undo);
  QAction* redoItem = commands.action(AppCommand::redo);
  // Finds the Edit menu through its own action. The cast gives null if the first object holding
  // the action is not a menu, hence the assertion before it is used.
  QMenu* edit = qobject_cast<QMenu*>(undoItem->associatedObjects().value(0));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->actions().mid(0, 2), (QList<QAction*>{undoItem, redoItem}));
  EXPECT_EQ(undoItem->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z)});
  EXPECT_EQ(redoItem->shortcuts(),
            (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                 QKeySequence(Qt::CTRL | Qt::Key_Y)}));
  EXPECT_FALSE(undoItem->isEnabled());
  EXPECT_EQ(undoItem->text(), "Undo");

  // The placement starts at {100, 100}, the position that undoing brings back below. endEvent then
  // ends the turn, after which the items know of the step.
  state->movePlacement(p1, {5, 5}, &undo);
  StateEditScene::endEvent();
  EXPECT_TRUE(undoItem->isEnabled());
  EXPECT_EQ(undoItem->text(), "Undo Move Sticker");
  EXPECT_FALSE(redoItem->isEnabled());

  window.show();
  QApplication::setActiveWindow(&window);
  // A widget with no typing to undo: keys pressed on it have to reach the sheet's history.
  QWidget* canvasStandIn = window.menuBar();
  struct Key {
    const char* what;
    QKeyCombination key;
    Point position;
    bool canUndo, canRedo;
  };
  // The rows form a chain, each starting where the one before ended: 5 goes to 100, 5, 100 and
  // back to 5. The last redo leaves the sheet with a step to undo, which the text field checks
  // below need in order to show that it stays untouched.
  for (const Key& k : {Key{"Ctrl+Z", Qt::CTRL | Qt::Key_Z, {100, 100}, false, true},
                       Key{"Ctrl+Shift+Z", Qt::CTRL | Qt::SHIFT | Qt::Key_Z, {5, 5}, true, false},
                       Key{"Ctrl+Z again", Qt::CTRL | Qt::Key_Z, {100, 100}, false, true},
                       Key{"Ctrl+Y", Qt::CTRL | Qt::Key_Y, {5, 5}, true, false}}) {
    SCOPED_TRACE(k.what);
    QTest::keyClick(canvasStandIn, k.key.key(), k.key.keyboardModifiers());
    StateEditScene::endEvent();
    EXPECT_EQ(placement(p1).position, k.position);
    EXPECT_EQ(undoItem->isEnabled(), k.canUndo);
    EXPECT_EQ(redoItem->isEnabled(), k.canRedo);
    if (k.canRedo) EXPECT_EQ(redoItem->text(), "Redo Move Sticker");
  }

  // A text field being edited undoes its own typing, by key and by the menu item.
  QLineEdit field(&window);
  field.show();
  field.setFocus();
  ASSERT_EQ(QApplication::focusWidget(), &field);
  QTest::keyClicks(&field, "a");
  QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(field.text(), "");
  EXPECT_EQ(placement(p1).position, (Point{5, 5})) << "the sheet keeps its step";
  QTest::keyClicks(&field, "c");
  emit edit->aboutToShow();  // as opening the menu does
  EXPECT_EQ(undoItem->text(), "Undo") << "the item undoes the typing, not the sheet's step";
  undoItem->trigger();
  EXPECT_EQ(field.text(), "");
  EXPECT_EQ(placement(p1).position, (Point{5, 5}));
  // Its typing undone, the field has a redo and no undo: the pair shows its history alone, not
  // the sheet's step beside the field's redo, and Ctrl+Z does not reach past it to the sheet.
  emit edit->aboutToShow();
  EXPECT_EQ(undoItem->text(), "Undo");
  EXPECT_FALSE(undoItem->isEnabled());
  EXPECT_EQ(redoItem->text(), "Redo");
  EXPECT_TRUE(redoItem->isEnabled());
  // The field has no undo left but still a redo, so its own history stays in charge and the key
  // does nothing.
  QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(placement(p1).position, (Point{5, 5})) << "the sheet's step is not the field's";

  // A value entered leaves the field nothing of its own to undo: the keys and the items then
  // undo and redo the sheet's step, with the field still in focus.
  field.setText("0.5");
  for (const Key& k :
       {Key{"Ctrl+Z in the field", Qt::CTRL | Qt::Key_Z, {100, 100}, false, true},
        Key{"Ctrl+Shift+Z in the field", Qt::CTRL | Qt::SHIFT | Qt::Key_Z, {5, 5}, true, false}}) {
    SCOPED_TRACE(k.what);
    QTest::keyClick(&field, k.key.key(), k.key.keyboardModifiers());
    StateEditScene::endEvent();
    EXPECT_EQ(placement(p1).position, k.position);
    EXPECT_EQ(field.text(), "0.5");
    // Opening the menu makes the items look again at the focused field and the sheet before they
    // are read.
    emit edit->aboutToShow();
    EXPECT_EQ(undoItem->isEnabled(), k.canUndo);
    EXPECT_EQ(redoItem->isEnabled(), k.canRedo);
    if (k.canRedo) EXPECT_EQ(redoItem->text(), "Redo Move Sticker");
  }
  EXPECT_EQ(undoItem->text(), "Undo Move Sticker");
  // This leaves the sheet with its step undone, so from here on it has a redo and no undo. The key
  // presses below build on that.
  undoItem->trigger();
  EXPECT_EQ(placement(p1).position, (Point{100, 100})) << "the item, chosen in the field";
  QTest::keyClicks(&field, "7");
  QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(field.text(), "0.5") << "typing of its own is the field's to undo first";
  EXPECT_EQ(placement(p1).position, (Point{100, 100}));
  QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(placement(p1).position, (Point{100, 100})) << "nothing left on the sheet to undo";
  // Two redos are waiting now, the field's "7" and the sheet's move. The field's is taken, turning
  // "0.5" back into "0.57".
  QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(field.text(), "0.57") << "the field's redo comes first as well";
  // The earlier move was undone, so a new one is needed for the item to have a step to name once
  // the focus leaves the field.
  state->movePlacement(p1, {5, 5}, &undo);
  StateEditScene::endEvent();

  // Back on the sheet, the items name its steps again.
  canvasStandIn->setFocus();
  StateEditScene::endEvent();
  EXPECT_EQ(undoItem->text(), "Undo Move Sticker");
  EXPECT_TRUE(undoItem->isEnabled());
}

TEST_F(MenuFixture, QuitKeyWorksWhateverHasTheFocus) {
  int quits = 0;
  // The fixture's own commands were built without a quit hook, so a second menu bar gets a copy of
  // the hooks with one that counts.
  AppCommands::Hooks withQuit = hooks();
  withQuit.quit = [&quits] { ++quits; };
  QMainWindow other;
  AppCommands quitting{*other.menuBar(), dialogs, defaults, withQuit};
  QLineEdit field(&other);
  other.show();
  QApplication::setActiveWindow(&other);
  field.setFocus();
  QTest::keyClick(&field, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(quits, 1);
  // This window has no menu bar of its own, so the key works here only if the shortcut holds for
  // the whole application and not just for the window with the menu.
  QWidget elsewhere;
  elsewhere.show();
  QApplication::setActiveWindow(&elsewhere);
  QTest::keyClick(&elsewhere, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(quits, 2) << "another window of the application has the focus";
}

TEST_F(MenuFixture, EveryItemShowsItsTitleAsWritten) {
  int items = 0;
  for (const QAction* title : window.menuBar()->actions()) {
    for (const QAction* item : title->menu()->actions()) {
      if (item->isSeparator()) continue;
      ++items;
      // Qt reads a single "&" in an item's text as marking a keyboard mnemonic and does not show
      // it, while "&&" shows one "&". A title with a lone "&" would give a key here.
      EXPECT_TRUE(QKeySequence::mnemonic(item->text()).isEmpty()) << item->text().toStdString();
    }
  }
  // Keeps the test from passing merely because the loops found no items.
  EXPECT_GT(items, 20);
  EXPECT_EQ(commands.action(AppCommand::news)->text(), "News && Announcements");
}

TEST_F(MenuFixture, HelpAboutAndOpenRecent) {
  commands.action(AppCommand::help)->trigger();
  commands.action(AppCommand::news)->trigger();
  ASSERT_EQ(dialogs.openedUrls.size(), 2u);
  EXPECT_EQ(dialogs.openedUrls[0].path(), "/support");
  EXPECT_EQ(dialogs.openedUrls[1].path(), "/journal/");
  EXPECT_EQ(dialogs.openedUrls[0].scheme(), "https");

  // About leads to the settings: the tab's name is left in the defaults, and the openSettings hook
  // is called once.
  commands.action(AppCommand::about)->trigger();
  EXPECT_EQ(defaults.text("settingsInitialTab"), "about");
  EXPECT_EQ(settingsOpened, 1);

  EXPECT_EQ(recentMenuTexts(), QStringList{"No Recent Documents"});
  // An empty list still shows one item, a placeholder that cannot be chosen.
  EXPECT_FALSE(commands.openRecentMenu()->actions().front()->isEnabled());
  // The menu lists the latest document first, so the texts come out in the reverse of this order.
  // Only the final suffix is removed: "Newer.sheet.glimra" appears as "Newer.sheet".
  for (const char* name : {"Older.glimra", "Photos &Icons.glimra", "Newer.sheet.glimra"}) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    noteRecentDocument(defaults, file.fileName());
  }
  EXPECT_EQ(recentMenuTexts(),
            (QStringList{"Newer.sheet", "Photos &&Icons", "Older", "-", "Clear Menu"}));
  // A "&" of a file name is shown, never taken as a keyboard mnemonic.
  for (QAction* item : commands.openRecentMenu()->actions()) {
    EXPECT_TRUE(QKeySequence::mnemonic(item->text()).isEmpty()) << item->text().toStdString();
  }
  // The last item is Clear Menu; after it the rebuilt menu is back to the placeholder alone.
  commands.openRecentMenu()->actions().back()->trigger();
  EXPECT_EQ(recentMenuTexts(), QStringList{"No Recent Documents"});
}

}  // namespace
}  // namespace glimra
