/*
 * Builds the menu bar and ties its items to commands, with control running along two paths. A
 * chosen item goes through perform(), toggle() or openRecentDocument() into whenFree(), which may
 * hold it, and then to a ...Now method that looks the state up afresh and calls it, a dialog or a
 * hook. In the other direction, signals from the state, the undo manager, the defaults and the
 * focus lead to refresh(), which writes enable states, titles and check marks into the actions
 * kept in actions_. Undo, Redo and Paste are offered to a focused text field before the document,
 * and an event filter on that field decides who gets the undo keys.
 */
#include "app/app_commands.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QUrl>

#include "app/sheet_export.h"
#include "platform/dialogs.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "state/recent_documents.h"
#include "ui/canvas/zoom_bar_items.h"
#include "ui/kit/menu_text.h"
#include "ui/kit/text_field_commands.h"

namespace glimra {

namespace {

// A stored boolean that reads as true while nothing is stored, so the rulers item starts out
// checked.
const char* const kShowRulersKey = "showRulers";
// Written just before the settings open: About and Settings call the same hook and differ in this
// stored value alone.
const char* const kSettingsTabKey = "settingsInitialTab";

QKeySequence keys(QKeyCombination combination) {
  return QKeySequence(combination);
}

}  // namespace

// The string is built on the first call and lives until the program ends, so the reference stays
// valid. It ends without a slash, and the callers append paths that begin with one.
const QString& AppCommands::productSiteURL() {
  static const QString url = QStringLiteral("https://glimra.app");
  return url;
}

AppCommands::AppCommands(QMenuBar& menuBar, Dialogs& dialogs, UserDefaults& defaults, Hooks hooks,
                         QObject* parent)
    : QObject(parent), dialogs_(dialogs), defaults_(defaults), hooks_(std::move(hooks)) {
  const auto ctrl = [](Qt::Key key) { return keys(Qt::CTRL | key); };
  const auto ctrlShift = [](Qt::Key key) { return keys(Qt::CTRL | Qt::SHIFT | key); };

  // The four menu titles go to Qt directly, so their "&" does make a mnemonic (Alt+F here), unlike
  // the item titles that pass through add().
  QMenu& file = *menuBar.addMenu(QStringLiteral("&File"));
  add(file, AppCommand::newDocument, QStringLiteral("New"), {ctrl(Qt::Key_N)});
  add(file, AppCommand::openDocument, QStringLiteral("Open..."), {ctrl(Qt::Key_O)});
  // This submenu is not in actions_: refresh() leaves it alone, and its items are made anew each
  // time it is about to show.
  openRecentMenu_ = file.addMenu(QStringLiteral("Open Recent"));
  connect(openRecentMenu_, &QMenu::aboutToShow, this, &AppCommands::rebuildOpenRecentMenu);
  file.addSeparator();
  add(file, AppCommand::save, QStringLiteral("Save"), {ctrl(Qt::Key_S)});
  add(file, AppCommand::saveAs, QStringLiteral("Save As..."), {ctrlShift(Qt::Key_S)});
  add(file, AppCommand::saveAsTemplate, QStringLiteral("Save as Template..."),
      {keys(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_S)});
  file.addSeparator();
  add(file, AppCommand::exportPNG, QStringLiteral("Export as PNG..."));
  add(file, AppCommand::exportPDF, QStringLiteral("Export as PDF..."));
  add(file, AppCommand::exportDebugFiles, QStringLiteral("Export Print Debug Files..."));
  file.addSeparator();
  // The main window owns the Ctrl+, binding; the item only names it, so the key is bound once.
  add(file, AppCommand::settings, QStringLiteral("Settings...\tCtrl+,"));
  file.addSeparator();
  // Spelled out, as not every platform plugin binds the standard Quit key. It quits from any
  // window of the application, whatever has the focus.
  add(file, AppCommand::quit, QStringLiteral("Quit"), {ctrl(Qt::Key_Q)})
      ->setShortcutContext(Qt::ApplicationShortcut);

  QMenu& edit = *menuBar.addMenu(QStringLiteral("&Edit"));
  // No desktop adds Undo and Redo for us; a focused text field takes these keys first.
  add(edit, AppCommand::undo, QStringLiteral("Undo"), {ctrl(Qt::Key_Z)});
  // Qt shows the first shortcut of a list beside the title, here Ctrl+Shift+Z; Ctrl+Y works as
  // well. eventFilter() reads these lists, so a key added here is also handled while a text field
  // has the focus.
  add(edit, AppCommand::redo, QStringLiteral("Redo"), {ctrlShift(Qt::Key_Z), ctrl(Qt::Key_Y)});
  edit.addSeparator();
  add(edit, AppCommand::copy, QStringLiteral("Copy"), {ctrl(Qt::Key_C)});
  add(edit, AppCommand::paste, QStringLiteral("Paste"), {ctrl(Qt::Key_V)});
  add(edit, AppCommand::deleteSelection, QStringLiteral("Delete"),
      {keys(Qt::Key_Delete), keys(Qt::Key_Backspace)});
  edit.addSeparator();
  add(edit, AppCommand::selectAll, QStringLiteral("Select All"), {ctrl(Qt::Key_A)});
  add(edit, AppCommand::deselectAll, QStringLiteral("Deselect All"), {ctrlShift(Qt::Key_A)});
  edit.addSeparator();
  add(edit, AppCommand::duplicate, QStringLiteral("Duplicate"), {ctrl(Qt::Key_D)});
  add(edit, AppCommand::autoPack, QStringLiteral("Auto-Pack Sheet"), {ctrlShift(Qt::Key_P)});
  add(edit, AppCommand::shufflePack, QStringLiteral("Shuffle Pack"));
  edit.addSeparator();
  add(edit, AppCommand::moveForward, QStringLiteral("Move Forward"), {ctrl(Qt::Key_BracketRight)});
  add(edit, AppCommand::moveBackward, QStringLiteral("Move Backward"), {ctrl(Qt::Key_BracketLeft)});

  QMenu& view = *menuBar.addMenu(QStringLiteral("&View"));
  // On layouts where plus is Shift and the equals key, the second binding lets Ctrl with that key
  // zoom in without Shift.
  add(view, AppCommand::zoomIn, QStringLiteral("Zoom In"),
      {ctrl(Qt::Key_Plus), ctrl(Qt::Key_Equal)});
  add(view, AppCommand::zoomOut, QStringLiteral("Zoom Out"), {ctrl(Qt::Key_Minus)});
  add(view, AppCommand::fitSheet, QStringLiteral("Fit Sheet"), {ctrl(Qt::Key_0)});
  add(view, AppCommand::actualSize, QStringLiteral("Actual Size"), {ctrl(Qt::Key_1)});
  add(view, AppCommand::zoomToFitSelection, QStringLiteral("Zoom to Fit Selection"));
  view.addSeparator();
  // The final true makes the item checkable, which sends it to toggle() instead of perform(). A
  // new checkable command therefore needs a case in toggleNow() and a setChecked() in refresh().
  add(view, AppCommand::showCutPreview, QStringLiteral("Show Cut Preview"), {}, true);
  add(view, AppCommand::showBackground, QStringLiteral("Show Background"), {}, true);
  add(view, AppCommand::showRulers, QStringLiteral("Show Rulers"), {}, true);
  view.addSeparator();
  add(view, AppCommand::lockLayout, QStringLiteral("Lock Layout"), {ctrlShift(Qt::Key_L)}, true);

  QMenu& help = *menuBar.addMenu(QStringLiteral("&Help"));
  add(help, AppCommand::help, QStringLiteral("Glimra Help"),
      {keys(Qt::Key_F1), keys(Qt::CTRL | Qt::Key_Question)});
  add(help, AppCommand::news, QStringLiteral("News & Announcements"));
  help.addSeparator();
  add(help, AppCommand::checkForUpdates, QStringLiteral("Check for Updates..."));
  help.addSeparator();
  add(help, AppCommand::about, QStringLiteral("About Glimra"));

  // Connected to refresh() itself rather than scheduleRefresh(): a menu about to show must be
  // right at once, not a turn of the event loop later.
  for (QMenu* menu : {&file, &edit, &view, &help}) {
    connect(menu, &QMenu::aboutToShow, this, &AppCommands::refresh);
  }
  // Undo and Redo belong to a text field while it has the focus, to the document after.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* before, QWidget* now) {
    // The filter follows the focus. Removing it from a widget that never had it does nothing, so
    // the widget left behind needs no test for being a text field.
    if (before != nullptr) before->removeEventFilter(this);
    if (now != nullptr && textFieldUndo(now)) now->installEventFilter(this);
    scheduleRefresh();
  });
  // The rulers setting lives in the defaults and not in the state, so the signals connected in
  // watch() do not announce it.
  connect(&defaults_, &UserDefaults::changed, this, [this](const QString& key) {
    if (key == QLatin1String(kShowRulersKey)) scheduleRefresh();
  });
  rebuildOpenRecentMenu();
  // Must come after the last add(): refresh() fetches items through action(), whose map lookup
  // throws for a command that has no entry.
  refresh();
}

QAction* AppCommands::add(QMenu& menu, AppCommand command, const QString& title,
                          const QList<QKeySequence>& keys, bool checkable) {
  // Every title is shown as written: an "&" in one never becomes a keyboard mnemonic.
  QAction* action = menu.addAction(literalMenuText(title));
  // With an empty list the item simply has no shortcut.
  action->setShortcuts(keys);
  action->setCheckable(checkable);
  if (checkable) {
    // Only the user's choice toggles; refresh() sets the check marks without a signal.
    connect(action, &QAction::triggered, this, [this, command](bool on) { toggle(command, on); });
  } else {
    connect(action, &QAction::triggered, this, [this, command] { perform(command); });
  }
  // One action per command: adding a command twice would replace the entry, and the earlier item
  // would no longer be refreshed.
  actions_[command] = action;
  return action;
}

// The watched state tells when to refresh, not what to show: refresh() asks the findState hook.
// Null is allowed and ends the watching. As watched_ is a QPointer, it turns null when the state
// is destroyed, so a new state at the same address is not taken for the old one.
void AppCommands::watch(AppState* state) {
  if (state == watched_) return;
  // Without this, the former state's signals would go on causing refreshes. Disconnecting from a
  // state already destroyed does no harm.
  for (const auto& connection : watches_) disconnect(connection);
  watches_.clear();
  watched_ = state;
  if (state != nullptr) {
    // The braced list needs signals of one and the same type; a signal with other parameters has
    // to be connected on its own.
    for (const auto signal : {&AppState::placementsChanged, &AppState::selectionChanged,
                              &AppState::layoutLockedChanged, &AppState::libraryChanged,
                              &AppState::showCutPreviewChanged, &AppState::showBackgroundChanged}) {
      watches_.push_back(connect(state, signal, this, &AppCommands::scheduleRefresh));
    }
  }
  refresh();
}

// Merges bursts: if three signals arrive in one turn, the first sets the flag and starts the
// timer, the other two return here, and one refresh follows. The timer has this object as its
// context, so it does not fire after the object is gone.
void AppCommands::scheduleRefresh() {
  if (refreshPending_) return;
  refreshPending_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before refreshing, so that a change signalled during refresh() can schedule another
    // one.
    refreshPending_ = false;
    refresh();
  });
}

// Called from each refresh(), so an unchanged manager must return early or connections would pile
// up. It does not refresh by itself, as its caller is doing just that.
void AppCommands::watchUndoManager(UndoManager* undoManager) {
  if (undoManager == watchedUndo_) return;
  disconnect(undoWatch_);
  watchedUndo_ = undoManager;
  if (undoManager != nullptr) {
    undoWatch_ = connect(undoManager, &UndoManager::changed, this, &AppCommands::scheduleRefresh);
  }
}

void AppCommands::refresh() {
  const AppState* state = hooks_.findState();
  UndoManager* undo = hooks_.undoManager ? hooks_.undoManager() : nullptr;
  watchUndoManager(undo);
  // Built from the state alone, which may be null; the two undo flags are filled in below, since
  // they depend on the focus and the undo manager too.
  CommandContext context = CommandContext::of(state);
  // A text field being typed in answers Undo and Redo with its own typing, so the items then
  // name no step of the document. A field with none of its own hands them to the document.
  const auto field = textFieldUndo(QApplication::focusWidget());
  const bool fieldOwns = field && field->ownsUndo();
  context.canUndo = fieldOwns ? field->canUndo : undo != nullptr && undo->canUndo();
  context.canRedo = fieldOwns ? field->canRedo : undo != nullptr && undo->canRedo();
  // Runs after both undo flags are set, because the rules for Undo and Redo are judged from this
  // same context.
  for (const auto& [command, action] : actions_) {
    action->setEnabled(commandEnabled(command, context));
  }
  const QString undoName = !fieldOwns && undo != nullptr ? undo->undoActionName() : QString();
  const QString redoName = !fieldOwns && undo != nullptr ? undo->redoActionName() : QString();
  action(AppCommand::undo)
      ->setText(literalMenuText(undoItemTitle(QStringLiteral("Undo"), undoName)));
  action(AppCommand::redo)
      ->setText(literalMenuText(undoItemTitle(QStringLiteral("Redo"), redoName)));
  action(AppCommand::autoPack)->setText(autoPackTitle(context));
  // With no state and nothing stored, the cut preview, background and rulers items show a check
  // mark and Lock Layout shows none.
  action(AppCommand::showCutPreview)->setChecked(state == nullptr || state->showCutPreview());
  action(AppCommand::showBackground)->setChecked(state == nullptr || state->showBackground());
  action(AppCommand::showRulers)->setChecked(defaults_.boolean(kShowRulersKey).value_or(true));
  action(AppCommand::lockLayout)->setChecked(state != nullptr && state->layoutLocked());
}

bool AppCommands::eventFilter(QObject* watched, QEvent* event) {
  // A text field takes the Undo and Redo keys for itself even with no typing of its own to undo
  // or redo; the keys then reach the items, which undo and redo the document.
  if (event->type() != QEvent::ShortcutOverride) return false;
  // The cast gives null for an object that is not a widget.
  const std::optional<TextFieldUndo> field = textFieldUndo(qobject_cast<QWidget*>(watched));
  if (!field) return false;
  // Compared as a whole chord with modifiers: Ctrl+Shift+Z is found in Redo's list and not in
  // Undo's, which holds Ctrl+Z.
  const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
  const bool undoKey = action(AppCommand::undo)->shortcuts().contains(pressed) ||
                       action(AppCommand::redo)->shortcuts().contains(pressed);
  if (!undoKey) return false;
  // The field's history changes without a signal (a value entered clears it): the items are
  // brought up to date before the key reaches them.
  refresh();
  // With typing of its own to undo or redo, the field gets the event as usual and keeps the key.
  if (field->ownsUndo()) return false;
  // An accepted override would send the key to the widget as ordinary input. Ignoring it lets Qt
  // match it against the shortcuts, and returning true keeps the field from accepting it after
  // all.
  event->ignore();
  return true;
}

// The command may run before this returns or much later. Callers therefore look up the state and
// undo manager inside the command, never before handing it over.
void AppCommands::whenFree(std::function<void()> command) {
  if (!hooks_.whenFree) {
    command();
    return;
  }
  // The commands passed in capture this object as a plain pointer; the guarded pointer drops a
  // held command once the object has been destroyed.
  hooks_.whenFree([self = QPointer<AppCommands>(this), command = std::move(command)] {
    if (self) command();
  });
}

void AppCommands::toggle(AppCommand command, bool on) {
  // The check mark follows the item when it is carried out, not when it is given.
  refresh();
  // The wanted value travels with the command, since refresh() has just put the mark back. With
  // rulers on, a click unchecks the item and gives false; the mark returns to checked, and goes
  // off again when toggleNow() stores the false.
  whenFree([this, command, on] { toggleNow(command, hooks_.findState(), on); });
}

// Sets the given value instead of flipping the current one, so the result does not depend on what
// changed while the command was held. With no state, the three state settings do nothing and the
// closing refresh() corrects the mark.
void AppCommands::toggleNow(AppCommand command, AppState* state, bool on) {
  switch (command) {
    case AppCommand::showRulers:
      defaults_.setBool(kShowRulersKey, on);
      break;
    case AppCommand::showCutPreview:
      if (state != nullptr) state->setShowCutPreview(on);
      break;
    case AppCommand::showBackground:
      if (state != nullptr) state->setShowBackground(on);
      break;
    case AppCommand::lockLayout:
      if (state != nullptr) state->setLayoutLocked(on);
      break;
    default:
      break;
  }
  refresh();
}

void AppCommands::perform(AppCommand command) {
  // The quit hook decides itself what holds the quit.
  if (command == AppCommand::quit && hooks_.quit) {
    hooks_.quit();
    return;
  }
  whenFree([this, command] { performNow(command); });
}

// Works in three stages: Undo and Redo first, then commands that can do without a state, then
// those that need one. A new command belongs in the stage that fits whether it can run with a null
// state.
void AppCommands::performNow(AppCommand command) {
  AppState* state = hooks_.findState();
  UndoManager* undo = hooks_.undoManager ? hooks_.undoManager() : nullptr;
  // These two skip the rule check below, whose context lacks the undo flags that refresh() adds. A
  // text field or the undo manager decides whether there is a step to take.
  switch (command) {
    case AppCommand::undo:
    case AppCommand::redo:
      undoOrRedo(command == AppCommand::undo, undo);
      return;
    default:
      break;
  }
  // Checked again although the item was enabled when chosen: the state may have changed, or be
  // another one, by the time a held command runs.
  if (!commandEnabled(command, CommandContext::of(state))) return;
  switch (command) {
    case AppCommand::about:
      // Stored before the hook is called, because the settings open with the tab stored at that
      // moment.
      defaults_.setText(kSettingsTabKey, "about");
      if (hooks_.openSettings) hooks_.openSettings();
      return;
    case AppCommand::settings:
      if (hooks_.openSettings) hooks_.openSettings();
      return;
    case AppCommand::checkForUpdates:
      if (hooks_.checkForUpdates) hooks_.checkForUpdates();
      return;
    case AppCommand::quit:
      if (hooks_.quit) hooks_.quit();
      return;
    case AppCommand::help:
      dialogs_.openUrl(QUrl(productSiteURL() + QStringLiteral("/support")));
      return;
    case AppCommand::news:
      dialogs_.openUrl(QUrl(productSiteURL() + QStringLiteral("/journal/")));
      return;
    case AppCommand::paste:
      paste(state, undo);
      return;
    case AppCommand::openDocument: {
      AppState* target = state != nullptr ? state : hooks_.windowState();
      if (target != nullptr) target->openDocument(undo);
      return;
    }
    default:
      break;
  }
  // From here on the state is dereferenced without further tests.
  if (state == nullptr) return;
  switch (command) {
    case AppCommand::newDocument:
      state->newDocument(undo);
      break;
    case AppCommand::save:
      state->save();
      break;
    case AppCommand::saveAs:
      state->saveAs();
      break;
    case AppCommand::saveAsTemplate:
      state->saveAsTemplate();
      break;
    case AppCommand::exportPNG:
      exportSheetAsPNG(*state, dialogs_, exportWorker_);
      break;
    case AppCommand::exportPDF:
      exportSheetAsPDF(*state, dialogs_, exportWorker_);
      break;
    case AppCommand::exportDebugFiles:
      exportPrintDebugFiles(*state, dialogs_, exportWorker_);
      break;
    case AppCommand::copy:
      state->copySelectedPlacements();
      break;
    case AppCommand::deleteSelection:
      state->deleteSelection(undo);
      break;
    case AppCommand::selectAll:
      state->selectAllPlacements();
      break;
    case AppCommand::deselectAll:
      state->setSelection({});
      break;
    case AppCommand::duplicate:
      state->duplicateSelectedPlacements(undo);
      break;
    case AppCommand::autoPack:
    case AppCommand::shufflePack:
      state->packSheet(command == AppCommand::shufflePack, undo);
      break;
    case AppCommand::moveForward:
      state->moveForward(undo);
      break;
    case AppCommand::moveBackward:
      state->moveBackward(undo);
      break;
    case AppCommand::zoomIn:
      state->canvasView().setZoom(zoomedIn(state->canvasView().zoom()));
      break;
    case AppCommand::zoomOut:
      state->canvasView().setZoom(zoomedOut(state->canvasView().zoom()));
      break;
    case AppCommand::fitSheet:
      state->canvasView().fitSheet();
      break;
    case AppCommand::actualSize:
      state->canvasView().zoomToActualSize();
      break;
    case AppCommand::zoomToFitSelection:
      state->canvasView().zoomToFitSelection();
      break;
    default:
      break;
  }
  // Shares one refresh with the state's own signals, if the command caused any in this turn.
  scheduleRefresh();
}

void AppCommands::paste(AppState* state, UndoManager* undoManager) {
  // A text field being edited pastes text; the sheet only gets what nothing else takes.
  if (performInTextField(QApplication::focusWidget(), TextFieldCommand::paste)) return;
  // The state can be null here, as performNow() calls this before its null check so that pasting
  // into a text field works without a document.
  if (state != nullptr) state->pastePlacements(undoManager);
}

void AppCommands::undoOrRedo(bool undoing, UndoManager* undoManager) {
  // A text field being edited keeps its own undo, also when the item is chosen from the menu.
  const auto fieldCommand = undoing ? TextFieldCommand::undo : TextFieldCommand::redo;
  // The order matters: the field is tried first, and the document takes a step if the field did
  // not, so one key press never undoes in both.
  if (!performInTextField(QApplication::focusWidget(), fieldCommand) && undoManager != nullptr) {
    if (undoing) {
      undoManager->undo();
    } else {
      undoManager->redo();
    }
  }
  // Needed for the field's sake, whose history gives no signal when it changes.
  scheduleRefresh();
}

void AppCommands::rebuildOpenRecentMenu() {
  // Deletes the old items together with their connections, so rebuilding repeatedly does not leave
  // any behind.
  openRecentMenu_->clear();
  const QStringList paths = recentDocuments(defaults_);
  if (paths.isEmpty()) {
    openRecentMenu_->addAction(QStringLiteral("No Recent Documents"))->setEnabled(false);
    return;
  }
  for (const QString& path : paths) {
    // Cuts the folder and the last suffix alone: "a.b.glimra" shows as "a.b". Files of the same
    // name in different folders look alike here, so the full path is kept with the item.
    QAction* item = openRecentMenu_->addAction(literalMenuText(QFileInfo(path).completeBaseName()));
    item->setData(path);
    connect(item, &QAction::triggered, this, [this, path] { openRecentDocument(path); });
  }
  openRecentMenu_->addSeparator();
  connect(openRecentMenu_->addAction(QStringLiteral("Clear Menu")), &QAction::triggered, this,
          [this] {
            clearRecentDocuments(defaults_);
            rebuildOpenRecentMenu();
          });
}

void AppCommands::openRecentDocument(const QString& path) {
  // The path is captured by value: the command may be held past a rebuild of the menu, which
  // destroys the item and the copy of the path its connection holds.
  whenFree([this, path] { openRecentNow(path); });
}

void AppCommands::openRecentNow(const QString& path) {
  AppState* state = hooks_.findState();
  if (state == nullptr) state = hooks_.windowState ? hooks_.windowState() : nullptr;
  if (state == nullptr) return;
  // The undo manager as it was when the item was chosen.
  UndoManager* undo = hooks_.undoManager ? hooks_.undoManager() : nullptr;
  state->openDocumentAfterAsking(path, undo);
}

}  // namespace glimra
