#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "model/file_kind.h"
#include "model/image_texts.h"
#include "model/session_document.h"
#include "platform/app_pools.h"
#include "platform/base64.h"
#include "platform/cancel_token.h"
#include "platform/dialog_wait.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/future_outcome.h"
#include "platform/json.h"
#include "platform/line_logger.h"
#include "platform/live_text.h"
#include "platform/undo_manager.h"
#include "platform/worker_pool.h"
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
// `texts` are the stickers' texts as read, which stay beside their stickers.
void giveFreshIdentities(SessionDocument& document,
                         std::vector<SessionStickerAsset::Texts>& texts) {
  std::map<Uuid, Uuid> renamed;
  std::vector<SessionStickerAsset> stickers;
  std::vector<SessionStickerAsset::Texts> keptTexts;
  for (std::size_t i = 0; i < document.stickers.size(); ++i) {
    SessionStickerAsset& asset = document.stickers[i];
    if (renamed.contains(asset.id)) continue;
    const Uuid fresh = Uuid::random();
    renamed.emplace(asset.id, fresh);
    asset.id = fresh;
    stickers.push_back(std::move(asset));
    if (i < texts.size()) keptTexts.push_back(std::move(texts[i]));
  }
  document.stickers = std::move(stickers);
  texts = std::move(keptTexts);
  for (Placement& placement : document.placements) {
    if (const auto found = renamed.find(placement.stickerID); found != renamed.end()) {
      placement.stickerID = found->second;
    }
  }
  document.documentID = Uuid::random();
}

// The images written for the document's stickers (`stickers`, in the order of the texts),
// each with the text the layout's file held it as.
std::vector<ImageTexts::Written> writtenAsRead(const std::vector<Sticker>& stickers,
                                               std::vector<SessionStickerAsset::Texts> texts) {
  std::vector<ImageTexts::Written> written;
  const auto keep = [&written](const std::optional<std::string>& file,
                               std::optional<std::string>& text) {
    if (!file || !text) return;
    const QString path = QString::fromStdString(*file);
    if (const std::optional<FileStamp> stamp = FileStamp::at(path))
      written.push_back({path, *stamp, std::move(*text)});
  };
  for (std::size_t i = 0; i < stickers.size() && i < texts.size(); ++i) {
    keep(stickers[i].fileURL, texts[i].image);
    keep(stickers[i].thumbnailURL, texts[i].thumbnail);
  }
  return written;
}

// The image and thumbnail files of the library's stickers, by sticker ID.
struct LibraryImages {
  std::optional<std::string> image;
  std::optional<std::string> thumbnail;
};

std::map<Uuid, LibraryImages> libraryImages(const StickerLibrary& library) {
  std::map<Uuid, LibraryImages> images;
  library.forEachSticker([&images](const Sticker& sticker) {
    images.try_emplace(sticker.id, LibraryImages{sticker.fileURL, sticker.thumbnailURL});
  });
  return images;
}

// A layout's sticker that the library holds as it is shows the library's own files once the
// layout is opened, not the copies the open wrote (see installDocumentAssetsGroup). Where such
// a file holds exactly the bytes the layout embeds, the text the layout's file held is kept
// for that file instead, so that the first save writes it too.
void keepForLibraryFiles(std::vector<ImageTexts::Written>& written,
                         const std::vector<Sticker>& stickers,
                         const std::map<Uuid, LibraryImages>& library) {
  std::map<QString, QString> instead;  // the library's own file by the path of the copy
  for (const Sticker& sticker : stickers) {
    const auto found = library.find(sticker.id);
    if (found == library.end()) continue;
    const auto pair = [&instead](const std::optional<std::string>& copy,
                                 const std::optional<std::string>& own) {
      if (copy && own && *copy != *own)
        instead.emplace(QString::fromStdString(*copy), QString::fromStdString(*own));
    };
    pair(sticker.fileURL, found->second.image);
    pair(sticker.thumbnailURL, found->second.thumbnail);
  }
  for (ImageTexts::Written& file : written) {
    const auto own = instead.find(file.path);
    if (own == instead.end()) continue;
    // Taken before the bytes are read: a file changed in between looks changed at the save.
    const std::optional<FileStamp> stamp = FileStamp::at(own->second);
    // The copy was written from this text: its size is the size of the bytes the text holds.
    if (!stamp || stamp->size != file.stamp.size) continue;
    try {
      if (base64Encode(readFile(own->second, stamp->size)) != file.base64) continue;
    } catch (const FileError&) {
      continue;
    }
    file.path = own->second;
    file.stamp = *stamp;
  }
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

struct AppState::ReadDocument {
  SessionDocument document;
  FileFingerprint asRead;  // the file as it was read
  // The texts the file held its images as.
  std::vector<SessionStickerAsset::Texts> texts;
};

struct AppState::OpenedDocument {
  SessionDocument document;
  std::vector<Sticker> stickers;  // the document's, pointing at their written images
  FileFingerprint asRead;         // the file as it was read
  // The written images with the texts the file held them as: the first save writes those.
  std::vector<ImageTexts::Written> imageTexts;
};

AppState::ReadDocument AppState::readDocumentFile(const QString& absolutePath) {
  ReadDocument read;
  read.document = SessionDocument::read(absolutePath, &read.asRead, &read.texts);
  return read;
}

AppState::OpenedDocument AppState::writeDocumentImages(ReadDocument read,
                                                       const std::set<QString>& libraryInUse) {
  OpenedDocument opened;
  opened.document = std::move(read.document);
  opened.asRead = read.asRead;
  SessionDocument& document = opened.document;
  if (document.isTemplate) giveFreshIdentities(document, read.texts);
  const bool embedsBackground =
      document.settings.backgroundImageData && !document.settings.backgroundImageData->isEmpty();
  opened.stickers = writeDocumentAssets(document, document.documentID, libraryInUse, &read.texts);
  opened.imageTexts = writtenAsRead(opened.stickers, std::move(read.texts));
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
    opened = writeDocumentImages(readDocumentFile(absolute), assetFilesInUse());
    keepForLibraryFiles(opened.imageTexts, opened.stickers, libraryImages(library_));
  } catch (const std::exception& error) {
    showOpenError(dialogs_, absolute, error);
    return false;
  }
  adoptOpenedDocument(std::move(opened), absolute, undoManager);
  return true;
}

// An open under way, held by its coroutine and by the state until it ends or is given up.
// `givenUp` is held until the file is adopted (the replacement that carries it out), or the
// open fails or is given up (nothing is given up then).
struct AppState::Opening {
  QString path;
  DocumentGiveUp givenUp;
  std::optional<DelayedBusyCursor> busy;
  Clock::TimerId offerTimer = 0;
  bool underWay = true;
  bool abandoned = false;
  // Set once it is given up: the images of a file read for it are then not written.
  CancelToken dropped;
};

namespace {

// An open whose file is still being read, and the Cancel that gives it up.
class OpeningWait final : public DialogWait {
 public:
  OpeningWait(const AppState& state, std::function<bool()> underWay)
      : underWay_(std::move(underWay)) {
    connect(&state, &AppState::isDocumentBusyChanged, this, &DialogWait::changed);
  }
  void setPath(const QString& path) { name_ = QFileInfo(path).fileName(); }

  QString message() const override {
    return QStringLiteral("\u201C%1\u201D is being opened.").arg(name_);
  }
  QString informativeText() const override {
    return QStringLiteral(
        "Its file is still being read and its images written: a slow disk or a share that "
        "stopped answering holds it. Cancel leaves the layout as it stands.");
  }
  bool isDone() const override { return !underWay_(); }

 private:
  std::function<bool()> underWay_;
  QString name_;
};

}  // namespace

QCoro::Task<bool> AppState::openDocumentInBackground(QString path, UndoManager* undoManager,
                                                     bool remembered, DocumentGiveUp givenUp) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  const QPointer<AppState> self = this;
  const QPointer<UndoManager> undo = undoManager;
  const auto opening = std::make_shared<Opening>();
  opening->path = absolute;
  opening->givenUp = std::move(givenUp);
  opening->busy.emplace();
  // From the moment the busy cursor shows, a read that stalls (a share that stopped answering)
  // can be given up.
  opening->offerTimer = clock_->schedule(Clock::Duration(DelayedBusyCursor::kDelayMilliseconds),
                                         [self, weak = std::weak_ptr<Opening>(opening)] {
                                           const std::shared_ptr<Opening> held = weak.lock();
                                           if (!self || !held) return;
                                           held->offerTimer = 0;
                                           self->offerToGiveUp(held);
                                         });
  openings_.push_back(opening);
  emit isDocumentBusyChanged();
  std::optional<OpenedDocument> opened;
  std::exception_ptr failure;
  try {
    // Each read on a thread of its own: one that never returns (a share that stopped answering)
    // holds no open after it, and nobody who must end.
    ReadDocument read = co_await runOn(userFileReadPool(), [absolute, begins = documentReadBegins] {
      if (begins) begins(absolute);
      return readDocumentFile(absolute);
    });
    // The images are written only for an open still wanted, one open after another.
    if (self && !opening->abandoned) {
      opened = co_await runOn(
          documentAssetPool(),
          [read = std::move(read), inUse = assetFilesInUse(), inLibrary = libraryImages(library_),
           dropped = opening->dropped]() mutable -> std::optional<OpenedDocument> {
            if (dropped.isCancelled()) return std::nullopt;
            OpenedDocument written = writeDocumentImages(std::move(read), inUse);
            keepForLibraryFiles(written.imageTexts, written.stickers, inLibrary);
            return written;
          });
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return false;
  if (opening->abandoned) {
    logLine("[Document] The open of " + absolute.toStdString() +
            " was given up; what its read brought is dropped");
    co_return false;
  }
  endOpening(*opening, false);
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      showOpenError(dialogs_, absolute, error);
    }
    co_return false;
  }
  adoptOpenedDocument(std::move(*opened), absolute, undo.data(), remembered);
  // Only now: the adoption carries out what was given up for it.
  opening->givenUp = DocumentGiveUp();
  co_return true;
}

void AppState::offerToGiveUp(const std::shared_ptr<Opening>& opening) {
  if (dialogs_ == nullptr || !opening->underWay) return;
  OpeningWait wait(*this, [opening] { return opening->underWay; });
  wait.setPath(opening->path);
  if (!dialogs_->waitFor(wait) && opening->underWay) endOpening(*opening, true);
}

void AppState::abandonOpenings() {
  for (const std::shared_ptr<Opening>& opening : std::vector(openings_)) {
    endOpening(*opening, true);
  }
}

void AppState::endOpening(Opening& opening, bool abandoned) {
  if (!opening.underWay) return;
  opening.underWay = false;
  opening.abandoned = abandoned;
  if (opening.offerTimer != 0) clock_->stop(std::exchange(opening.offerTimer, 0));
  opening.busy.reset();
  if (abandoned) opening.dropped.cancel();
  std::erase_if(openings_, [&opening](const auto& held) { return held.get() == &opening; });
  // Nothing replaces the document: what "Don't Save" gave up for it stands.
  if (abandoned) opening.givenUp = DocumentGiveUp();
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
  documentFiles_.writer().keepImageTexts(std::move(opened.imageTexts));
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
  pruneDocumentAssets(documentID, assetFilesInUse());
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
  // What is on its way to the document (a typed size measuring its cut, a photo being added)
  // is written with it, once landed.
  if (!waitForDocumentWork()) return false;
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

namespace {

// What "Save changes?" says is lost, following the work on its way as it lands or comes onto
// the sheet while the question is up. Once nothing is on its way it says no more about it; the
// question itself stands, whatever is left to save: it does not go from under the user's hand,
// and every answer is safe then.
class UnsavedChangesText final : public LiveText {
 public:
  explicit UnsavedChangesText(const AppState& state) : state_(state) {
    connect(&state, &AppState::documentWorkChanged, this, &LiveText::changed);
  }
  QString text() const override { return unsavedChangesText(state_.documentWorkUnderWayByKind()); }

 private:
  const AppState& state_;
};

}  // namespace

std::optional<DocumentGiveUp> AppState::askToSaveChanges() {
  if (!hasChangesToAsk()) return DocumentGiveUp();
  const SavePromptScope asking(*this);
  // An automatic save may be writing the changes: asked over it, the question would say they
  // will be lost while they land in the file behind it. It is waited for, and the question
  // asks about what it leaves unsaved.
  if (!waitForSavesUnderWay()) return std::nullopt;
  if (!hasChangesToAsk()) return DocumentGiveUp();
  const UnsavedChangesText consequence(*this);
  switch (askSaveChanges(dialogs_, documentTitle(), consequence.text(), &consequence)) {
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
    return QStringLiteral("%1 still on the way: %2. Cancel goes back to the layout without saving.")
        .arg(changes, workUnderWayText(state_.documentWorkUnderWayByKind()));
  }
  bool isDone() const override { return state_.documentWorkUnderWay() == 0; }

 private:
  AppState& state_;
};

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
  const std::vector<std::shared_ptr<PendingSave>> underWay = documentFiles_.pendingSaves();
  if (underWay.empty()) return true;
  if (dialogs_ == nullptr) return false;
  // Someone waits for these: a failure stops what waits, and says why.
  for (const std::shared_ptr<PendingSave>& save : underWay) save->failureTold = false;
  SavesUnderWayWait wait(*this, documentFiles_);
  if (!dialogs_->waitFor(wait)) return false;
  return std::all_of(underWay.begin(), underWay.end(),
                     [](const std::shared_ptr<PendingSave>& save) { return save->succeeded; });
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
  pruneDocumentAssets(documentID, assetFilesInUse());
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
