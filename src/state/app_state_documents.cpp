#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <exception>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "model/file_kind.h"
#include "model/session_document.h"
#include "platform/dialog_wait.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/future_outcome.h"
#include "platform/json.h"
#include "platform/line_logger.h"
#include "platform/undo_manager.h"
#include "state/app_state.h"
#include "state/delayed_busy_cursor.h"
#include "state/document_assets.h"
#include "state/document_file.h"
#include "state/document_texts.h"
#include "state/recent_documents.h"
#include "state/work_wait.h"

namespace glimra {
namespace {

constexpr int kPreviewMaxDimension = 512;

QString couldNotOpen(const QString& absolutePath) {
  return QStringLiteral("The document “%1” could not be opened.")
      .arg(QFileInfo(absolutePath).fileName());
}

// Tells why a document did not open. A file that is not JSON, or JSON of another shape, is
// named for what it is: the parser's own words mean nothing to the user and go to the log.
void showOpenError(Dialogs* dialogs, const QString& absolutePath, const std::exception& error) {
  if (dynamic_cast<const json::DecodeError*>(&error) == nullptr) {
    showDocumentError(dialogs, couldNotOpen(absolutePath), error);
    return;
  }
  logLine("[Document] " + absolutePath.toStdString() +
          " does not read as a layout: " + error.what());
  showDocumentError(dialogs, couldNotOpen(absolutePath),
                    std::runtime_error("The file is not a Glimra layout, or it is damaged."));
}

QString layoutExtension() {
  return QString::fromUtf8(FileKind::layout().extension.data(),
                           FileKind::layout().extension.size());
}

QString templateExtension() {
  return QString::fromUtf8(FileKind::tmpl().extension.data(), FileKind::tmpl().extension.size());
}

QString couldNotSave(const QString& absolutePath) {
  return QStringLiteral("The document “%1” could not be saved.")
      .arg(QFileInfo(absolutePath).fileName());
}

QString withExtensionIfNone(const QString& path, const QString& extension) {
  if (!QFileInfo(path).suffix().isEmpty()) return path;
  return path + QLatin1Char('.') + extension;
}

// A template opens as a new document: its stickers and the document itself get identifiers
// of their own, so two opens of one template never share stickers or an assets folder. A
// sticker listed twice keeps its first entry, so every placement finds its sticker.
void giveFreshIdentities(SessionDocument& document) {
  std::map<Uuid, Uuid> renamed;
  std::vector<SessionStickerAsset> stickers;
  for (SessionStickerAsset& asset : document.stickers) {
    if (renamed.contains(asset.id)) continue;
    const Uuid fresh = Uuid::random();
    renamed.emplace(asset.id, fresh);
    asset.id = fresh;
    stickers.push_back(std::move(asset));
  }
  document.stickers = std::move(stickers);
  for (Placement& placement : document.placements) {
    if (const auto found = renamed.find(placement.stickerID); found != renamed.end()) {
      placement.stickerID = found->second;
    }
  }
  document.documentID = Uuid::random();
}

}  // namespace

// The question lasts until what its answer starts has begun, Open's file picker included: a
// file handed over meanwhile opens after it, not beneath the picker.
void AppState::newDocument(UndoManager* undoManager) {
  const SavePromptScope asking(*this);
  const std::optional<DocumentGiveUp> givenUp = askToSaveChanges();
  if (givenUp) resetToNewDocument(undoManager);
}

void AppState::openDocument(UndoManager* undoManager) {
  const SavePromptScope asking(*this);
  if (std::optional<DocumentGiveUp> givenUp = askToSaveChanges())
    presentOpenPanel(undoManager, std::move(*givenUp));
}

void AppState::openDocumentAfterAsking(const QString& path, UndoManager* undoManager) {
  const SavePromptScope asking(*this);
  if (std::optional<DocumentGiveUp> givenUp = askToSaveChanges())
    openDocumentInBackground(path, undoManager, true, std::move(*givenUp));
}

// A panel closed or a file not opened leaves the document as it stands: its changes are given
// up only when an opened document takes its place.
void AppState::presentOpenPanel(UndoManager* undoManager, DocumentGiveUp givenUp) {
  if (dialogs_ == nullptr) return;
  OpenPanel panel;
  panel.title = QStringLiteral("Open Layout");
  panel.allowedSuffixes = {layoutExtension(), templateExtension()};
  const QStringList chosen = dialogs_->chooseFilesToOpen(panel);
  if (chosen.isEmpty()) return;
  openDocumentInBackground(chosen.front(), undoManager, true, std::move(givenUp));
}

struct AppState::OpenedDocument {
  SessionDocument document;
  std::vector<Sticker> stickers;  // the document's, pointing at their written images
  FileFingerprint asRead;         // the file as it was read
};

AppState::OpenedDocument AppState::readForOpening(const QString& absolutePath,
                                                  const std::set<QString>& libraryInUse) {
  OpenedDocument opened;
  opened.document = SessionDocument::read(absolutePath, &opened.asRead);
  SessionDocument& document = opened.document;
  if (document.isTemplate) giveFreshIdentities(document);
  const bool embedsBackground =
      document.settings.backgroundImageData && !document.settings.backgroundImageData->isEmpty();
  opened.stickers = writeDocumentAssets(document, document.documentID, libraryInUse);
  document.settings = writeBackgroundAsset(std::move(document.settings), document.documentID);
  // Written without a sync each, the images are synced together: the open waits for one sync
  // however many photos the layout holds.
  if (!opened.stickers.empty() || embedsBackground) syncDocumentAssets(document.documentID);
  return opened;
}

bool AppState::openDocument(const QString& path, UndoManager* undoManager) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  OpenedDocument opened;
  try {
    opened = readForOpening(absolute, libraryFiles(library_));
  } catch (const std::exception& error) {
    showOpenError(dialogs_, absolute, error);
    return false;
  }
  adoptOpenedDocument(std::move(opened), absolute, undoManager);
  return true;
}

// `givenUp` is held in the frame for as long as the read runs: until the file is adopted (the
// replacement that carries it out) or has failed (nothing is given up).
QCoro::Task<bool> AppState::openDocumentInBackground(QString path, UndoManager* undoManager,
                                                     bool remembered,
                                                     [[maybe_unused]] DocumentGiveUp givenUp) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  const QPointer<AppState> self = this;
  const QPointer<UndoManager> undo = undoManager;
  std::optional<OpenedDocument> opened;
  std::exception_ptr failure;
  setOpeningDocuments(openingDocuments_ + 1);
  try {
    const DelayedBusyCursor busy;
    opened = co_await documentReader_.run(
        [absolute, inUse = libraryFiles(library_)] { return readForOpening(absolute, inUse); });
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return false;
  setOpeningDocuments(openingDocuments_ - 1);
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      showOpenError(dialogs_, absolute, error);
    }
    co_return false;
  }
  adoptOpenedDocument(std::move(*opened), absolute, undo.data(), remembered);
  co_return true;
}

void AppState::setOpeningDocuments(int count) {
  openingDocuments_ = count;
  emit isDocumentBusyChanged();
}

void AppState::noteAskingOrSavingMayHaveEnded() {
  if (!isAskingOrSaving()) emit askingOrSavingEnded();
}

void AppState::adoptOpenedDocument(OpenedDocument opened, const QString& absolute,
                                   UndoManager* undoManager, bool remembered) {
  SessionDocument& document = opened.document;
  editSession_.restorePeelTabsAfterMarginDrag();
  if (undoManager != nullptr) undoManager->removeAllActions();
  documentWork_.documentReplaced();
  suppressDirty = true;
  documentID = document.documentID;
  setPlacements(std::move(document.placements));
  setSelection({});
  setSelectedLibraryStickerID(std::nullopt);
  setSheetSettings(std::move(document.settings));
  if (document.isTemplate) {
    setLayoutLocked(true);
    setIsTemplateSession(true);
    templateSourceURL = absolute;
  } else {
    setLayoutLocked(document.layoutLocked);
    setIsTemplateSession(false);
    templateSourceURL.reset();
  }
  removeDocumentAssetsGroup();
  installDocumentAssetsGroup(opened.stickers);
  if (document.isTemplate) {
    setDocumentURL(std::nullopt);
  } else {
    setDocumentURL(absolute);
    documentFiles_.writer().know(absolute, opened.asRead);
  }
  setDocumentModified(false);
  // The document it was kept for is replaced.
  documentFiles_.removeKeptLayoutFile();
  if (document.isTemplate) {
    setLastSaved(std::nullopt);
  } else {
    setLastSaved(QDateTime::currentDateTime());
  }
  suppressDirty = false;

  if (remembered) noteRecentDocument(*defaults_, absolute);
  pruneDocumentAssets(documentID, libraryFiles(library_));
}

bool AppState::save() {
  if (!documentURL_) return saveAs();
  autosaveFailureTold_.reset();
  return writeDocument(*documentURL_);
}

bool AppState::saveAs() {
  if (dialogs_ == nullptr) return false;
  SavePanel panel;
  panel.title = QStringLiteral("Save Layout");
  panel.suggestedName = defaultLayoutFileName();
  panel.allowedSuffixes = {layoutExtension()};
  // A saved document's copy starts beside it.
  if (documentURL_) panel.directory = QFileInfo(*documentURL_).absolutePath();
  const auto chosen = dialogs_->chooseSaveLocation(panel);
  if (!chosen || chosen->isEmpty()) return false;
  return writeDocument(withExtensionIfNone(*chosen, layoutExtension()));
}

bool AppState::writeDocument(const QString& target) {
  // Once the ending has begun, it keeps the layout and notes the layout's file as the saves
  // left it; a save after that (a "Save changes?" answered Save saving again what landed
  // during its write) would change the file under that note.
  if (documentFiles_.isEnding()) return false;
  const QString path = QFileInfo(withExtensionIfNone(target, layoutExtension())).absoluteFilePath();
  // Busy before the layout is copied: a field the window takes the keyboard from hands its
  // value in first, and that value is saved. Until the write ends the window takes no edit
  // (it would be in no file when the command that asked for the save goes on) and no command,
  // and files handed over wait: what the save ends with (the file name, the modified mark)
  // belongs to this document.
  documentFiles_.beginSaving();
  const std::shared_ptr<PendingSave> save = startSave(path, true);
  const QPointer<AppState> self(this);
  waitWhileWorking(QFuture<void>(save->written));
  if (!self) return false;
  // The window back first, so that a failure's alert returns the keyboard to it.
  documentFiles_.endSaving();
  const bool saved = finishSave(*save, true);
  // An automatic save that fell due while this one wrote is covered by it when it holds the
  // change; after a failure, which the user has just been told, the next change tries again.
  if (saved) {
    autosaveIfHeldBack();
  } else {
    autosaveHeldBack_ = false;
  }
  return saved;
}

std::shared_ptr<AppState::PendingSave> AppState::startSave(const QString& path, bool namesFile) {
  PendingSave save;
  save.path = path;
  save.documentID = documentID;
  save.edits = documentEdits_;
  save.namesFile = namesFile;
  // A new name replaces only what the save panel showed there; anything else is kept aside.
  return documentFiles_.startSave(std::move(save), layoutSaveSnapshot(), documentURL_ == path);
}

bool AppState::finishSave(PendingSave& save, bool reported) {
  const std::optional<LayoutWriter::Outcome> taken = documentFiles_.takeOutcome(save);
  if (!taken) return save.succeeded;
  const LayoutWriter::Outcome& outcome = *taken;
  // Told first, as it happened first.
  if (outcome.keptAside) keptAsideTeller_.tell(save.path, *outcome.keptAside, !outcome.failure);
  if (const std::optional<std::string>& failure = outcome.failure) {
    if (reported && !save.failureTold) {
      showDocumentError(dialogs_, couldNotSave(save.path), FileError(*failure));
    } else {
      logLine("[Document] Could not save " + save.path.toStdString() + ": " + *failure);
    }
    return false;
  }
  save.succeeded = true;
  autosaveFailureTold_.reset();
  // The file holds the layout as it was copied; a document opened meanwhile is not this one.
  if (documentID != save.documentID) return true;
  // Taken before the template session ends, which is no change of the user's.
  const bool unchanged = documentEdits_ == save.edits;
  if (save.namesFile) {
    if (isTemplateSession_) {
      setIsTemplateSession(false);
      templateSourceURL.reset();
      setLayoutLocked(false);
    }
    setDocumentURL(save.path);
  } else if (documentURL_ != save.path) {
    return true;
  }
  if (unchanged) {
    setDocumentModified(false);
    documentFiles_.removeKeptLayoutFile();
  }
  setLastSaved(QDateTime::currentDateTime());
  noteRecentDocument(*defaults_, save.path);
  return true;
}

void AppState::finishSaves() {
  for (const std::shared_ptr<PendingSave>& save : documentFiles_.waitForSaves()) {
    finishSave(*save, false);
  }
}

std::optional<QString> AppState::saveHoldingDocument() const {
  for (const std::shared_ptr<PendingSave>& save : documentFiles_.pendingSaves()) {
    if (save->documentID == documentID && save->edits == documentEdits_ &&
        (save->namesFile || documentURL_ == save->path)) {
      return save->path;
    }
  }
  return std::nullopt;
}

void AppState::reopenedFromKeptFile(const QString& path) {
  std::optional<DocumentFiles::KeptHolding> holding;
  if (const std::optional<FileStamp> stamp = FileStamp::at(path)) {
    holding = DocumentFiles::KeptHolding{documentID, documentEdits_, *stamp};
  }
  documentFiles_.setKeptLayoutFile(path, std::move(holding));
}

std::optional<QString> AppState::keptFileHoldingDocument() const {
  const std::optional<QString>& path = documentFiles_.keptLayoutFile();
  const std::optional<DocumentFiles::KeptHolding>& holding = documentFiles_.keptHolding();
  if (!path || !holding || holding->documentID != documentID || holding->edits != documentEdits_)
    return std::nullopt;
  // Written since by something else, it may no longer be the layout at all.
  if (FileStamp::at(*path) != std::optional(holding->stamp)) return std::nullopt;
  return path;
}

std::function<void()> AppState::placedStickerFilesReady() const {
  if (!stickerFilesReady) return {};
  return stickerFilesReady(placedStickersOf(library_.groups(), placements_));
}

LayoutSaveSnapshot AppState::layoutSaveSnapshot() const {
  LayoutSaveSnapshot snapshot;
  snapshot.documentID = documentID;
  snapshot.placements = placements_;
  snapshot.sheetSettings = sheetSettings_;
  snapshot.placedStickers = placedStickersOf(library_.groups(), placements_);
  snapshot.stickerFilesReady = placedStickerFilesReady();
  snapshot.layoutLocked = isTemplateSession_ ? false : layoutLocked_;
  if (sheetPreviewRenderer)
    snapshot.drawPreview = sheetPreviewRenderer(*this, kPreviewMaxDimension);
  return snapshot;
}

QCoro::Task<void> AppState::autosave() {
  autosaving_ = true;
  const std::shared_ptr<PendingSave> save = startSave(*documentURL_, false);
  save->failureTold = autosaveFailureTold_ == save->path;
  const QPointer<AppState> self(this);
  co_await outcomeOf(save->written);
  if (!self) co_return;
  autosaving_ = false;
  if (!finishSave(*save, true)) {
    // Left modified; the next change tries again, without an alert after every edit.
    autosaveFailureTold_ = save->path;
    autosaveAgain_ = false;
    co_return;
  }
  if (std::exchange(autosaveAgain_, false)) autosaveIfNeeded();
}

SheetSettings AppState::sheetSettingsForSaving() const {
  return withEmbeddedBackground(sheetSettings_);
}

QString AppState::defaultLayoutFileName() const {
  QString base = documentTitleFor(documentURL_);
  if (base.isEmpty()) base = QStringLiteral("Untitled");
  const QString suffix = QLatin1Char('.') + layoutExtension();
  return base.endsWith(suffix) ? base : base + suffix;
}

AppState::SavePromptScope::SavePromptScope(AppState& state) : state_(&state) {
  ++state.savePrompts_;
}

AppState::SavePromptScope::~SavePromptScope() {
  if (!state_) return;
  --state_->savePrompts_;
  // A Cancel leaves the changes as they stand: the automatic save due meanwhile is due now.
  if (state_->savePrompts_ == 0) state_->autosaveIfHeldBack();
  state_->noteAskingOrSavingMayHaveEnded();
}

bool AppState::hasChangesToAsk() const {
  return documentModified_ || documentWorkUnderWay() > 0;
}

std::optional<DocumentGiveUp> AppState::askToSaveChanges() {
  if (!hasChangesToAsk()) return DocumentGiveUp();
  const SavePromptScope asking(*this);
  // An automatic save may be writing the changes: asked over it, the question would say they
  // will be lost while they land in the file behind it. It is waited for, and the question
  // asks about what it leaves unsaved.
  if (!waitForSavesUnderWay()) return std::nullopt;
  if (!hasChangesToAsk()) return DocumentGiveUp();
  QString consequence = QStringLiteral("Your changes will be lost if you don't save them.");
  if (const int onTheWay = documentWorkUnderWay(); onTheWay > 0) {
    consequence += onTheWay == 1
                       ? QStringLiteral(
                             " 1 change is still on the way, such as a photo being added to the "
                             "sheet; Save waits for it.")
                       : QStringLiteral(
                             " %1 changes are still on the way, such as photos being added to the "
                             "sheet; Save waits for them.")
                             .arg(onTheWay);
  }
  switch (askSaveChanges(dialogs_, documentTitle(), consequence)) {
    case SaveChangesAnswer::save:
      if (!waitForDocumentWork()) return std::nullopt;
      // What lands while the write runs is in no file yet: written too before the caller
      // replaces the document or ends.
      while (documentModified_) {
        if (!save()) return std::nullopt;
      }
      return DocumentGiveUp();
    case SaveChangesAnswer::dontSave:
      // Given up only when another document takes this one's place (New, an opened file, the
      // quit): a panel closed or a file that does not open then leaves it as it stands.
      return DocumentGiveUp(*this);
    case SaveChangesAnswer::cancel:
      break;
  }
  return std::nullopt;
}

namespace {

// The work on the open document that a save "Save changes?" asked for waits for.
class DocumentWorkWait final : public DialogWait {
 public:
  explicit DocumentWorkWait(AppState& state) : state_(state) {
    connect(&state, &AppState::documentWorkChanged, this, &DialogWait::changed);
  }

  QString message() const override {
    return QStringLiteral("\u201C%1\u201D is saved once the changes under way are done.")
        .arg(state_.documentTitle());
  }
  QString informativeText() const override {
    const int count = state_.documentWorkUnderWay();
    const QString changes =
        count == 1 ? QStringLiteral("1 change") : QStringLiteral("%1 changes").arg(count);
    return QStringLiteral(
               "%1 still on the way, such as photos being added to the sheet. Cancel goes back "
               "to the layout without saving.")
        .arg(changes);
  }
  bool isDone() const override { return state_.documentWorkUnderWay() == 0; }

 private:
  AppState& state_;
};

}  // namespace

namespace {

// The saves under way that a question about the open document's changes waits for.
class SavesUnderWayWait final : public DialogWait {
 public:
  SavesUnderWayWait(const AppState& state, DocumentFiles& files) : state_(state), files_(files) {
    connect(&files, &DocumentFiles::pendingSavesChanged, this, &DialogWait::changed);
  }

  QString message() const override {
    return QStringLiteral("\u201C%1\u201D is being saved.").arg(state_.documentTitle());
  }
  QString informativeText() const override {
    return QStringLiteral(
        "Its file is still being written; what is left unsaved is asked about once it is. "
        "Cancel goes back to the layout.");
  }
  bool isDone() const override { return files_.pendingSaves().empty(); }

 private:
  const AppState& state_;
  DocumentFiles& files_;
};

}  // namespace

bool AppState::waitForSavesUnderWay() {
  if (documentFiles_.pendingSaves().empty()) return true;
  if (dialogs_ == nullptr) return false;
  SavesUnderWayWait wait(*this, documentFiles_);
  return dialogs_->waitFor(wait);
}

bool AppState::waitForDocumentWork() {
  if (documentWorkUnderWay() == 0) return true;
  if (dialogs_ == nullptr) return false;
  DocumentWorkWait wait(*this);
  return dialogs_->waitFor(wait);
}

void AppState::resetToNewDocument(UndoManager* undoManager) {
  // Tabs lifted by a margin drag belong to the document that goes.
  editSession_.restorePeelTabsAfterMarginDrag();
  if (undoManager != nullptr) undoManager->removeAllActions();
  documentWork_.documentReplaced();
  suppressDirty = true;
  documentID = Uuid::random();
  setPlacements({});
  setSelection({});
  setLayoutLocked(false);
  setIsTemplateSession(false);
  templateSourceURL.reset();
  setSelectedLibraryStickerID(std::nullopt);
  editSession_.setPathEditStickerID(std::nullopt);
  editSession_.setPathEditPlacementID(std::nullopt);
  setSelectedCutLayerID(std::nullopt);
  selectedCutLayerBySticker.clear();
  editSession_.setSelectedCutPathNodeIndices({});
  removeDocumentAssetsGroup();

  SheetSettings settings = SheetSettings::makeForNewDocument();
  settings.sheetCopies = 1;
  settings.perfCut.enabled = false;
  if (!(settings.packMaxStickerSizeMM >= 0)) settings.packMaxStickerSizeMM = 0;
  setSheetSettings(std::move(settings));

  setDocumentURL(std::nullopt);
  setDocumentModified(false);
  documentFiles_.removeKeptLayoutFile();
  pruneDocumentAssets(documentID, libraryFiles(library_));
  suppressDirty = false;
}

AppState::DocumentSnapshot AppState::captureSnapshot() const {
  return DocumentSnapshot{documentID,
                          placements_,
                          selection_,
                          selectedLibraryStickerID_,
                          sheetSettings_,
                          documentURL_,
                          documentModified_,
                          layoutLocked_,
                          isTemplateSession_,
                          lastSaved_,
                          editSession_.pathEditStickerID(),
                          editSession_.pathEditPlacementID(),
                          selectedCutLayerID_,
                          editSession_.selectedCutPathNodeIndices()};
}

bool AppState::mayChangeSticker(const DocumentWork::Hold& work, const Uuid& stickerID) const {
  return work.isForOpenDocument() || !isDocumentAssetSticker(stickerID);
}

void AppState::clearDirtyIfEmptyUntitled() {
  if (documentURL_ || !placements_.empty()) return;
  setDocumentModified(false);
  // Nothing of it is left to keep.
  documentFiles_.removeKeptLayoutFile();
}

void AppState::discardChanges() {
  // The work still on its way to the changes given up lands nowhere.
  documentWork_.documentReplaced();
  suppressDirty = true;
  setDocumentModified(false);
  suppressDirty = false;
  documentFiles_.removeKeptLayoutFile();
}

void AppState::giveUpReleased(std::uint64_t generation) {
  --giveUpsHeld_;
  // Nothing replaced the document: its changes stand, and the automatic save that waited for
  // the answer's end is due again.
  if (giveUpsHeld_ == 0 && generation == documentGeneration() && documentModified_)
    scheduleAutosave();
}

}  // namespace glimra
