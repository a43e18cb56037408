#include "app/app_delegate.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

#include "library/library_manager.h"
#include "platform/dialogs.h"
#include "platform/line_logger.h"
#include "platform/termination_signals.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "state/document_texts.h"
#include "state/ending_notes.h"
#include "state/layout_ending.h"

namespace glimra {

AppDelegate::AppDelegate(Dialogs& dialogs, QObject* parent) : QObject(parent), dialogs_(dialogs) {
  connect(&questions_, &QuestionWatch::mayBeAnswered, this, &AppDelegate::openURLsAfterAnswer);
}

void AppDelegate::setMainWindow(QWidget* window, UndoManager* undoManager) {
  mainWindow_ = window;
  undoManager_ = undoManager;
}

UndoManager* AppDelegate::undoManager() const {
  return undoManager_.data();
}

void AppDelegate::reopenMainWindow() {
  if (!mainWindow_) return;
  mainWindow_->show();
  mainWindow_->raise();
  mainWindow_->activateWindow();
}

std::optional<QString> AppDelegate::documentURLAmong(const QStringList& urls) {
  for (const QString& url : urls) {
    const QString suffix = QFileInfo(url).suffix().toLower();
    if (suffix == QLatin1String("glimra") || suffix == QLatin1String("glimtpl")) return url;
  }
  return std::nullopt;
}

QCoro::Task<void> AppDelegate::openURLs(QStringList urls) {
  if (urls.isEmpty()) co_return;
  if (QuestionWatch::anyUp(appState)) {
    // Handled after the answer, on a later turn: what the answer starts (a New, an Open, the
    // save, the file a panel chose) happens first, and the file then meets the document that
    // is open by then.
    waitingForAnswer_.push_back(std::move(urls));
    questions_.watch(appState);
    co_return;
  }
  if (!mainWindow_) co_return;
  reopenMainWindow();
  if (!isReadyToOpen()) {
    // Asked about when they open: the document they meet then may be another (the layout the
    // last run kept, reopened at start).
    pendingOpenURLs.append(urls);
    co_return;
  }
  co_await openAfterAsking(std::move(urls));
}

void AppDelegate::openURLsAfterAnswer() {
  if (QuestionWatch::anyUp(appState)) return;  // another question came up meanwhile
  questions_.stop();
  flushPendingOpenURLs();  // they came first
  for (QStringList& urls : std::exchange(waitingForAnswer_, {})) openURLs(std::move(urls));
}

bool AppDelegate::isReadyToOpen() const {
  return appState && libraryManager && launchLibraryLoaded;
}

void AppDelegate::flushPendingOpenURLs() {
  if (!isReadyToOpen() || pendingOpenURLs.isEmpty()) return;
  if (QuestionWatch::anyUp(appState)) {
    questions_.watch(appState);
    return;
  }
  openAfterAsking(std::exchange(pendingOpenURLs, {}));
}

QCoro::Task<void> AppDelegate::openAfterAsking(QStringList urls) {
  // Only a layout or template replaces the open document; packages join the library. A
  // Cancel, or a document that does not open, leaves the open one as it stands, its changes
  // and its kept file with it.
  const std::optional<QString> documentURL = documentURLAmong(urls);
  DocumentGiveUp givenUp;
  if (documentURL && appState && documentNeedsPrompt(*appState)) {
    std::optional<DocumentGiveUp> answered = appState->askToSaveChanges();
    if (!answered) {
      reopenMainWindow();
      co_return;
    }
    givenUp = std::move(*answered);
  }
  const QPointer<AppDelegate> self(this);
  co_await openDocumentURLs(std::move(urls), documentURL, std::move(givenUp));
  if (self) reopenMainWindow();
}

QCoro::Task<bool> AppDelegate::openDocumentURLs(QStringList urls,
                                                std::optional<QString> documentURL,
                                                DocumentGiveUp givenUp) {
  if (!appState) co_return true;
  // Started first, so the document's file is read while the packages are.
  std::optional<QCoro::Task<bool>> opening;
  if (documentURL)
    opening =
        appState->openDocumentInBackground(*documentURL, undoManager(), true, std::move(givenUp));
  QStringList others;
  for (const QString& url : urls) {
    if (url != documentURL) others.append(url);
  }
  if (!others.isEmpty() && libraryManager) libraryManager->openPackageFiles(others, *appState);
  if (!opening) co_return true;
  co_return co_await std::move(*opening);
}

bool AppDelegate::documentNeedsPrompt(const AppState& state) {
  if (state.documentWorkUnderWay() > 0) return true;
  return state.documentModified() &&
         (state.documentURL().has_value() || !state.placements().empty());
}

bool AppDelegate::confirmLibraryClose(LibraryManager& library) {
  const QString name = library.externalLibraryURL()
                           ? QFileInfo(*library.externalLibraryURL()).completeBaseName()
                           : QStringLiteral("Library");
  QString consequence = QStringLiteral("Your library changes will be lost if you don't save them.");
  if (const std::optional<QString> loses = library.whatSavingLoses()) {
    consequence = *loses + QLatin1Char(' ') + consequence;
  }
  switch (askSaveChanges(&dialogs_, name, consequence)) {
    case SaveChangesAnswer::save:
      return library.saveAsAnswered();
    case SaveChangesAnswer::dontSave:
      library.setIsDirty(false);
      return true;
    case SaveChangesAnswer::cancel:
      break;
  }
  return false;
}

bool AppDelegate::windowShouldClose() {
  if (!answerQuit()) return false;
  closeSettingsWindows();
  // The answers just given left nothing to ask, so the quit that follows goes straight through.
  QTimer::singleShot(0, this, &AppDelegate::requestQuit);
  return true;
}

bool AppDelegate::terminateReply() {
  // A quit asked before is being answered or saves, the window answering meanwhile: that quit
  // goes on, and this one asks nothing twice.
  if (answeringQuit_) return false;
  const QScopedValueRollback answering(answeringQuit_, true);
  // Asked again while the document changed after its answer: the library's question and its
  // write run the event loop, and an edit or work begun meanwhile was never answered.
  for (;;) {
    DocumentGiveUp givenUp;
    if (appState && documentNeedsPrompt(*appState)) {
      std::optional<DocumentGiveUp> answered = appState->askToSaveChanges();
      if (!answered) return false;
      givenUp = std::move(*answered);
    }
    // From here to the answer the imports write nothing into the library: what the quit waits
    // for ends, and the library it saves lists every file written there. A quit cancelled lets
    // them go on as if it had not been asked. Let go before the document is asked about again,
    // whose Save waits for the photos dropped on it.
    std::optional<LibraryManager::StoresHeld> stores;
    if (libraryManager) stores.emplace(*libraryManager);
    // Waited for in the open, with a Cancel.
    if (libraryManager && !libraryManager->waitForLibraryWork()) return false;
    if (libraryManager && libraryManager->hasChangesToAskAbout() &&
        !confirmLibraryClose(*libraryManager)) {
      return false;
    }
    if (!confirmLibrarySaved()) return false;
    // An automatic save of the layout writing still (begun while the library was saved) lands
    // while the window is there: one that fails is told, and the quit stops there.
    if (appState && !appState->waitForSavesUnderWay()) return false;
    // The quit goes on: the document's changes answered "Don't Save" are given up here rather
    // than at the answer, which a later Cancel would have taken back; changes made since were
    // not answered, and are asked about.
    if (!appState || !documentNeedsPrompt(*appState) || givenUp.carryOut()) {
      // No import goes on once the window has gone: what is imported by now is in the library
      // the quit saved, and nothing is copied after it.
      if (libraryManager) libraryManager->endImports();
      return true;
    }
  }
}

bool AppDelegate::confirmLibrarySaved() {
  if (quitsWithoutLibrary_ || !libraryManager || libraryManager->state() == nullptr) return true;
  // Saved while the window is still there, so a save that fails (on a full disk) can keep
  // the application running instead of losing the changes; written on the library's own
  // thread while the window paints.
  for (;;) {
    const std::optional<QString> failure =
        libraryManager->saveUnsavedLibrary(LibraryManager::Waiting::whileAnswering);
    if (!failure) return true;
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.message = QStringLiteral("The sticker library could not be saved.");
    alert.informativeText =
        QStringLiteral(
            "%1\n\nMake room and try again, or cancel to keep Glimra open. If you "
            "quit now, the library's changes since it was last saved are lost.")
            .arg(*failure);
    alert.buttons = {QStringLiteral("Try Again"), QStringLiteral("Quit Anyway"),
                     QStringLiteral("Cancel")};
    switch (dialogs_.runAlert(alert).button) {
      case 0:
        continue;
      case 1:
        quitsWithoutLibrary_ = true;
        return true;
      default:
        return false;
    }
  }
}

void AppDelegate::endWithoutQuestions() {
  ending_ = true;
  // What the ending notes for the next start is put in place without waiting for the disk:
  // on one whose syncs take seconds the desktop's deadline would come first.
  if (appState) appState->defaults().endWithoutSyncing();
  // The imports store nothing further: the library saved lists every file written there.
  if (libraryManager) libraryManager->endImports();
  // The launch's copies of the library's images stop: they are made again at the next start.
  // The keep writes the few it reads itself, behind nothing; a save of the library still
  // writes those it needs.
  if (libraryManager) libraryManager->stopLaunchImages();
  // Nobody answers a question now: the desktop that asked kills the process shortly. Edits
  // still on their way are not in what is kept: the next start says so.
  if (appState) {
    if (const auto cutShort = appState->pendingEditsUnderWayByKind(); !cutShort.empty())
      EndingNotes::noteEditsCutShort(appState->defaults(), workUnderWayText(cutShort));
  }
  std::optional<LayoutEnding> layout = beginKeepingLayout();
  // Written on the library's own thread while the layout is kept: neither waits for the other
  // (a library write that a slow disk holds past the desktop's patience would otherwise leave
  // no keep), and one that fails costs the other nothing.
  const std::function<void()> librarySaved = beginSavingLibraryWithoutQuestions();
  if (layout) layout->keep();
  librarySaved();
  if (layout) layout->finish();
  writeEndingNotes();
  quitsWithoutLibrary_ = true;
  // Every event loop ends, that of an open question too, which answers as if cancelled.
  QCoreApplication::exit(0);
}

std::optional<LayoutEnding> AppDelegate::beginKeepingLayout() {
  if (!appState) return std::nullopt;
  appState->documentFiles().beginEnding();
  // What a save keeps aside from now on is told at the next start.
  appState->keptAsideTeller().noteForTheNextStart();
  if (!appState->documentModified() || !documentNeedsPrompt(*appState)) return std::nullopt;
  return std::optional<LayoutEnding>(std::in_place, *appState);
}

std::function<void()> AppDelegate::beginSavingLibraryWithoutQuestions() {
  if (!libraryManager || libraryManager->state() == nullptr) return [] {};
  return [this, library = libraryManager, saved = libraryManager->beginSaveWithoutQuestions()] {
    // The desktop may kill the process before a write still under way ends (one behind work a
    // slow disk holds): the next start says the changes may be missing unless it ends.
    const bool waits = !saved.writing.isFinished();
    if (waits && library && library->state() != nullptr) {
      EndingNotes::noteLibraryBeingSaved(library->state()->defaults());
      writeEndingNotes();
    }
    const std::optional<QString> failure = saved.end();
    if (!library || library->state() == nullptr) return;
    UserDefaults& defaults = library->state()->defaults();
    if (failure) {
      logLine("[App] The library could not be saved: " + failure->toStdString());
      EndingNotes::noteUnsavedLibrary(defaults, *failure);
    } else if (waits) {
      EndingNotes::forgetUnsavedLibrary(defaults);
    }
  };
}

void AppDelegate::writeEndingNotes() {
  if (appState && !EndingNotes::keep(appState->defaults())) {
    logLine("[App] What became of the layout and the library could not be noted anywhere");
  }
}

void AppDelegate::endOnRequest(TerminationSignals& termination) {
  connect(
      &termination, &TerminationSignals::terminationRequested, this,
      [this] { endOnceEditsLanded(); }, Qt::SingleShotConnection);
}

QCoro::Task<void> AppDelegate::endOnceEditsLanded() {
  const QPointer<AppDelegate> self(this);
  // Measured on the cut pool, they land on this thread: the layout kept with them is the one
  // the user last saw asked for.
  if (appState && appState->pendingEditsUnderWay() > 0)
    co_await appState->pendingEditsLanded(kEditsLandAtEnd);
  if (self) endWithoutQuestions();
}

QCoro::Task<void> AppDelegate::reopenRecoveredLayout() {
  if (!appState) co_return;
  EndingNotes::takeUp(appState->defaults());
  const QPointer<AppDelegate> self(this);
  co_await appState->documentFiles().recovery().reopen(undoManager());
  if (!self) co_return;
  tellEditsCutShort();
  tellUnsavedLibrary();
}

void AppDelegate::tellEditsCutShort() {
  if (!appState) return;
  const std::optional<QString> what = EndingNotes::takeEditsCutShort(appState->defaults());
  if (!what) return;
  Alert alert;
  alert.style = Alert::Style::warning;
  alert.message = QStringLiteral("Glimra was ended before some changes to the layout were done.");
  alert.informativeText =
      (what->isEmpty() ? QStringLiteral("Changes")
                       : QStringLiteral("Still on their way: %1. They").arg(*what)) +
      QStringLiteral(" are not in the layout as it was kept. Make them again if you need them.");
  dialogs_.runAlert(alert);
}

void AppDelegate::tellUnsavedLibrary() {
  if (!appState) return;
  const std::optional<EndingNotes::UnsavedLibrary> unsaved =
      EndingNotes::takeUnsavedLibrary(appState->defaults());
  if (!unsaved) return;
  Alert alert;
  alert.style = Alert::Style::warning;
  if (unsaved->failure) {
    alert.message =
        QStringLiteral("Glimra was ended before the sticker library\u2019s changes were saved.");
    alert.informativeText =
        QStringLiteral("The changes made since it was last saved could not be kept:\n%1")
            .arg(*unsaved->failure);
  } else {
    alert.message = QStringLiteral("Glimra was ended while the sticker library was being saved.");
    alert.informativeText = QStringLiteral(
        "The last changes to the library may be missing: stickers added, renamed or removed "
        "just before Glimra was ended. Look through the library and make them again if they "
        "are not there.");
  }
  dialogs_.runAlert(alert);
}

bool AppDelegate::answerQuit() {
  // A quit asked while another is answered is that one's, which says how it ended.
  if (answeringQuit_) return false;
  // Files handed over while it asks wait for its answer, even after an earlier one went on.
  quitting_ = false;
  quitting_ = terminateReply();
  if (quitting_) return true;
  // On the next turn, once the question's window has gone: what was handed over meanwhile
  // then opens as any hand-over does.
  if (!ending_) QMetaObject::invokeMethod(this, &AppDelegate::quitCancelled, Qt::QueuedConnection);
  return false;
}

void AppDelegate::requestQuit() {
  if (!answerQuit()) return;
  closeSettingsWindows();
  QCoreApplication::quit();
}

void AppDelegate::applicationWillTerminate() {
  if (!libraryManager || libraryManager->state() == nullptr) return;
  if (!quitsWithoutLibrary_) {
    if (const auto failure = libraryManager->saveUnsavedLibrary()) {
      logLine("[App] The library could not be saved: " + failure->toStdString());
    }
  }
  libraryManager->setIsDirty(false);
}

bool AppDelegate::isSettingsWindow(const QWidget& window, const QWidget* mainWindow) {
  if (&window == mainWindow) return false;
  const QString title = window.windowTitle().toLower();
  return window.objectName().toLower().contains(QLatin1String("settings")) ||
         title == QLatin1String("settings") || title == QLatin1String("preferences");
}

void AppDelegate::closeSettingsWindows() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (isSettingsWindow(*window, mainWindow_)) window->close();
  }
}

}  // namespace glimra
