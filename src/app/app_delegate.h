#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "app/question_watch.h"
#include "state/document_give_up.h"
#include "state/layout_ending.h"

namespace glimra {

class AppState;
class Dialogs;
class TerminationSignals;
class LibraryManager;
class UndoManager;

// The application's answers to the desktop: files handed to it (on the command line, from
// the file manager or from a second launch), the questions about unsaved changes before the
// main window closes or the application quits, and the library's last write at exit.
//
// Files that arrive before the state, the library and the start-up library load are all
// there wait in a queue, in arrival order, and open when the start-up task flushes it.
class AppDelegate : public QObject {
  Q_OBJECT

 public:
  explicit AppDelegate(Dialogs& dialogs, QObject* parent = nullptr);

  // Set by the start-up task (and the state again each time the main window is shown).
  QPointer<AppState> appState;
  QPointer<LibraryManager> libraryManager;
  // Written only by the start-up task: the library load is under way, or has finished.
  bool launchLibraryLoading = false;
  bool launchLibraryLoaded = false;
  // Files handed over before the application was ready, in arrival order.
  QStringList pendingOpenURLs;

  // The main window, whose undo manager the document commands use.
  void setMainWindow(QWidget* window, UndoManager* undoManager);
  QWidget* mainWindow() const { return mainWindow_; }

  // Files handed to the application: the first layout or template becomes the document
  // (after the unsaved-changes question, asked only when one is among them), read on a
  // worker while the window shows it is busy; the others go to the library. A document that
  // cannot be opened leaves the one before it as it stands. Files that arrive while a panel or
  // an alert is up, or a "Save changes?" is being carried out, are handled once none is; files
  // that arrive before the library has loaded wait for it, and are asked about when they open.
  QCoro::Task<void> openURLs(QStringList urls);
  // The files that waited for the library, opened as a hand-over then would be: a layout the
  // start reopened unsaved is asked about before one of them replaces it.
  void flushPendingOpenURLs();
  // `givenUp`: what "Don't Save" gave up of the open document, given up once the document opens.
  QCoro::Task<bool> openDocumentURLs(QStringList urls, std::optional<QString> documentURL,
                                     DocumentGiveUp givenUp = {});

  // The first file with the layout or template extension, if any.
  static std::optional<QString> documentURLAmong(const QStringList& urls);
  // The open document has changes to ask about: it is modified, or work is on its way to it. A
  // modified untitled document without placements is let go without a question.
  static bool documentNeedsPrompt(const AppState& state);
  bool confirmLibraryClose(LibraryManager& library);

  // The main window is about to close: the questions, then the settings windows close and
  // the application is asked to quit. False keeps the window open.
  bool windowShouldClose();
  // The questions before quitting; false cancels the quit. The library is saved last, and
  // when that fails the user chooses between trying again, quitting and going on.
  bool terminateReply();
  // The process is told to end (the desktop logs out): no question is asked. The layout is
  // kept for the next start (or left to a save under way that holds it as it stands), the
  // library saved, what became of both noted, and every event loop ends.
  void endWithoutQuestions();
  // Ends without questions at the first request `termination` reports; the signals that come with
  // it (a logout may send SIGHUP and SIGTERM) are the same request.
  void endOnRequest(TerminationSignals& termination);
  // How long an ending lets the edits given just before it land (a typed size or a packing
  // measuring its cuts) so that the layout is kept with them; those still on their way then
  // are noted as cut short.
  static constexpr std::chrono::milliseconds kEditsLandAtEnd{2000};
  // Whether files handed over by another launch now would still open: not once a quit has been
  // answered and goes on, nor once the process is ending.
  bool takesHandedFiles() const { return !quitting_ && !ending_; }
  // The quit asks its questions, or does what they asked for (a save, the imports' end): files
  // handed over meanwhile wait for the outcome, `quitCancelled` or the end.
  bool asksWhetherToQuit() const { return answeringQuit_; }
  // At start: the layout the last run kept, opened as an unsaved document, and what the last
  // run could not save when it was told to end.
  QCoro::Task<void> reopenRecoveredLayout();
  // Quits unless a question is cancelled.
  void requestQuit();
  // The automatic library file is written as the application ends.
  void applicationWillTerminate();
  // Brings the main window to the front.
  void reopenMainWindow();

  static bool isSettingsWindow(const QWidget& window, const QWidget* mainWindow);
  void closeSettingsWindows();

 signals:
  // A quit was cancelled (a question, a failed save or a wait), and the application goes on.
  void quitCancelled();

 private:
  // The quit's questions, and what follows from the answer: the quit goes on, or
  // `quitCancelled` on the next turn.
  bool answerQuit();
  void openURLsAfterAnswer();
  // The state and the library are there and the library has loaded.
  bool isReadyToOpen() const;
  // "Save changes?" when a document among `urls` is to replace a modified one; then they open.
  QCoro::Task<void> openAfterAsking(QStringList urls);
  bool confirmLibrarySaved();
  // The steps of an ending without questions. The unsaved layout's keep (or the save under way
  // that holds it), begun.
  std::optional<LayoutEnding> beginKeepingLayout();
  // The library's save, begun; the function given waits for it and notes a failure for the
  // next start, or, when it has to wait, first notes that the changes may be missing.
  std::function<void()> beginSavingLibraryWithoutQuestions();
  // What became of the layout and the library, on a disk for the next start.
  void writeEndingNotes();
  // The library's changes the last run could not save when it was told to end, told once.
  void tellUnsavedLibrary();
  // The edits the last run's ending could not wait for, told once.
  void tellEditsCutShort();
  // Ends without questions once the edits on their way have landed, or their time is up.
  QCoro::Task<void> endOnceEditsLanded();
  UndoManager* undoManager() const;

  Dialogs& dialogs_;
  QPointer<QWidget> mainWindow_;
  QPointer<UndoManager> undoManager_;
  // Hand-overs that came while a question was up, in arrival order.
  std::vector<QStringList> waitingForAnswer_;
  QuestionWatch questions_;

  // The library's changes are given up: the user chose to quit without them, or the process
  // is ending and they were saved or could not be.
  bool quitsWithoutLibrary_ = false;
  // The quit's questions are up or what they asked for is being done (a save, the imports'
  // end), the event loop running meanwhile.
  bool answeringQuit_ = false;
  // The quit was answered and goes on.
  bool quitting_ = false;
  // Told to end without questions.
  bool ending_ = false;
};

}  // namespace glimra
