#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "app/app_command.h"
#include "platform/worker_pool.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace glimra {

class AppState;
class Dialogs;
class UndoManager;
class UserDefaults;

// The menu bar of the main window: File, Edit, View and Help with their shortcuts, enable
// rules and actions. Each item looks up the state it acts on when it runs; the enable states
// follow the state's changes once per event-loop turn, so a disabled item's shortcut never
// fires.
class AppCommands : public QObject {
  Q_OBJECT

 public:
  // What the commands reach outside the state.
  struct Hooks {
    // The state of the window in front, else the one the application delegate holds; null
    // when there is neither.
    std::function<AppState*()> findState;
    // The main window's undo manager; null when there is no main window.
    std::function<UndoManager*()> undoManager;
    // The main window's own state: Open and Open Recent reach it when no state is found.
    std::function<AppState*()> windowState;
    std::function<void()> openSettings;  // with the stored tab
    std::function<void()> checkForUpdates;
    // Asks and quits; it decides itself what it waits for, so it is not held as commands are.
    std::function<void()> quit;
    // Carries a command given out now, or once the document is free (a Save writing it, a
    // layout being read to replace it); without it, every command runs at once.
    std::function<void(std::function<void()>)> whenFree;
  };

  // The product's web site, on which the help and journal pages lie.
  static const QString& productSiteURL();

  AppCommands(QMenuBar& menuBar, Dialogs& dialogs, UserDefaults& defaults, Hooks hooks,
              QObject* parent = nullptr);

  QAction* action(AppCommand command) const { return actions_.at(command); }
  QMenu* openRecentMenu() const { return openRecentMenu_; }
  // Follows the state's fields that the rules read; called again when the state is replaced.
  void watch(AppState* state);
  // Enable states, titles and check marks as the rules give them now.
  void refresh();
  // What choosing the item does, once the document is free; nothing when its rule disables it
  // then.
  void perform(AppCommand command);
  // Fills the Open Recent menu from the recent documents.
  void rebuildOpenRecentMenu();
  void openRecentDocument(const QString& path);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* add(QMenu& menu, AppCommand command, const QString& title,
               const QList<QKeySequence>& keys = {}, bool checkable = false);
  void paste(AppState* state, UndoManager* undoManager);
  void undoOrRedo(bool undoing, UndoManager* undoManager);
  // Follows the undo manager's steps, so the Undo and Redo items name them.
  void watchUndoManager(UndoManager* undoManager);
  void toggle(AppCommand command, bool on);
  void performNow(AppCommand command);
  void openRecentNow(const QString& path);
  void toggleNow(AppCommand command, AppState* state, bool on);
  // Runs `command` through the hook that holds it while the document is busy.
  void whenFree(std::function<void()> command);
  void scheduleRefresh();

  Dialogs& dialogs_;
  UserDefaults& defaults_;
  Hooks hooks_;
  std::map<AppCommand, QAction*> actions_;
  QMenu* openRecentMenu_ = nullptr;
  QPointer<AppState> watched_;
  std::vector<QMetaObject::Connection> watches_;
  QPointer<UndoManager> watchedUndo_;
  QMetaObject::Connection undoWatch_;
  bool refreshPending_ = false;
  // Renders and writes the exports, one after another, off the main thread.
  WorkerPool exportWorker_{QStringLiteral("com.glimra.export")};
};

}  // namespace glimra
