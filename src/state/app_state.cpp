/*
 * Builds the open document's state and gives it its basic operations: assigning fields, changing
 * library and placements in place, looking things up, and waiting for edits that land later.
 * Setters hand their field and its signal to publishField; those that alter the document then go
 * through markDirty to setDocumentModified, which counts edits as well as setting the flag. The
 * constructor ties the owned objects together by signals, and documentWorkChanged is the one that
 * wakes the coroutines waiting in pendingEditsLanded.
 */
#include "state/app_state.h"

#include <qcoro/qcorosignal.h>
#include <algorithm>
#include <memory>
#include <utility>

#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/document_texts.h"
#include "state/publish_field.h"

namespace glimra {

namespace {

constexpr std::string_view preferredPrinterKey = "preferredPrinterID";

}  // namespace

AppState::AppState(QObject* parent) : AppState(Services{}, parent) {}

// Members are initialised in the order the class declares them, so defaults_ is set before
// keptAsideTeller_ refers to it and before the preferred printer is read. That read goes straight
// into the field: it emits no signal and writes nothing back.
AppState::AppState(Services services, QObject* parent)
    : QObject(parent),
      clock_(services.clock ? services.clock : &Clock::system()),
      defaults_(services.defaults ? services.defaults : &UserDefaults::standard()),
      knownPrinters_(services.knownPrinters ? services.knownPrinters
                                            : &KnownPrinterStore::shared()),
      dialogs_(services.dialogs),
      cutPool_(services.cutPool),
      preferredPrinterID_(defaults_->text(preferredPrinterKey)) {
  // The packing cap is never negative or not a number, whatever the defaults hold.
  if (!(sheetSettings_.packMaxStickerSizeMM >= 0)) sheetSettings_.packMaxStickerSizeMM = 0;
  startAutosave();
  // isDocumentBusy and isAskingOrSaving both read documentFiles_.isSaving(), so a change there has
  // to be passed on for each of them.
  connect(&documentFiles_, &DocumentFiles::savingChanged, this, [this] {
    emit isDocumentBusyChanged();
    noteAskingOrSavingMayHaveEnded();
  });
  // Besides telling the views, this relay wakes pendingEditsLanded; without it those waits would
  // not notice an edit landing.
  connect(&documentWork_, &DocumentWork::changed, this, &AppState::documentWorkChanged);
  // Told once the edit is gone, so that its failure holds neither the edits after it nor the
  // event that ended it.
  connect(
      &cutEdits_, &CutEditQueue::failed, this,
      [this](const QString& actionName, const QString& reason) {
        if (dialogs_ == nullptr) return;
        Alert alert;
        alert.style = Alert::Style::warning;
        alert.message = QStringLiteral("\u201C%1\u201D could not be done.").arg(actionName);
        // An empty reason brings no blank lines with it: the text then starts at the closing
        // sentence.
        alert.informativeText = (reason.isEmpty() ? QString() : reason + QStringLiteral("\n\n")) +
                                QStringLiteral("The layout is as it was before it.");
        dialogs_->runAlert(alert);
      },
      Qt::QueuedConnection);
  // A sticker being edited that comes onto the sheet or leaves it changes what the document
  // waits for, at the change itself.
  connect(this, &AppState::placementsChanged, &documentWork_, &DocumentWork::sheetChanged);
}

AppState::~AppState() = default;

std::shared_ptr<PendingEdit> AppState::givePendingEdit(DocumentWork::Kind kind, QString actionName,
                                                       UndoManager* undoManager,
                                                       std::function<void()> regive,
                                                       std::optional<Uuid> stickerID) {
  // The hold is taken before the edit is given, so the edit counts as work under way from this
  // call on. It is moved into the pending edit, which owns it from then.
  DocumentWork::Hold hold =
      stickerID ? documentWork_.hold(kind, *stickerID) : documentWork_.hold(kind);
  return PendingEdit::give(std::move(hold), std::move(actionName), undoManager, std::move(regive));
}

// Starts from all work under way and drops the kinds that are not pending edits, so other work on
// its way does not keep pendingEditsLanded waiting.
std::map<DocumentWork::Kind, int> AppState::pendingEditsUnderWayByKind() const {
  std::map<DocumentWork::Kind, int> edits = documentWork_.underWayByKind();
  std::erase_if(edits, [](const auto& work) { return !DocumentWork::isPendingEdit(work.first); });
  return edits;
}

int AppState::pendingEditsUnderWay() const {
  int count = 0;
  for (const auto& [kind, pieces] : pendingEditsUnderWayByKind()) count += pieces;
  return count;
}

// The signal tells of any change of the work, not just of the last edit landing, so the count is
// looked at again after each wake. The state may be destroyed during the wait, hence the guarded
// pointer. With nothing under way it ends without suspending.
QCoro::Task<void> AppState::pendingEditsLanded() const {
  const QPointer<const AppState> self(this);
  while (self && self->pendingEditsUnderWay() > 0) {
    co_await qCoro(self.data(), &AppState::documentWorkChanged);
  }
}

QCoro::Task<bool> AppState::pendingEditsLanded(Clock::Duration within) {
  const QPointer<AppState> self(this);
  // Taken while the state surely exists: the timer must be stopped even when the state has gone
  // during the wait, and clock_ could not be read then. The clock itself has to outlive the wait.
  Clock& clock = *clock_;
  // Shared with the timer's callback, so the flag stays valid for whichever of the two lasts
  // longer.
  const auto timeUp = std::make_shared<bool>(false);
  // Its end wakes the wait as a change of the work would.
  const Clock::TimerId timer = clock.schedule(within, [self, timeUp] {
    *timeUp = true;
    // Other waiters on this signal wake too, find their edits still under way and wait on.
    if (self) emit self->documentWorkChanged();
  });
  while (self && self->pendingEditsUnderWay() > 0 && !*timeUp) {
    co_await qCoro(self.data(), &AppState::documentWorkChanged);
  }
  // Stopped also when the edits landed early, or the timer would later announce a change that did
  // not happen.
  clock.stop(timer);
  // Decided by the count and not by timeUp: edits that have landed by the time the wait resumes
  // give true even if the timer has fired. A state that has gone gives false.
  co_return self && self->pendingEditsUnderWay() == 0;
}

void AppState::setSheetSettings(SheetSettings value) {
  // Compared before the assignment, since afterwards the value has been moved away and the field
  // already holds it.
  const bool changed = !(value == sheetSettings_);
  publishField(this, sheetSettings_, std::move(value), &AppState::sheetSettingsChanged);
  if (changed) markDirty();
}

void AppState::setPlacements(std::vector<Placement> value) {
  publishField(this, placements_, std::move(value), &AppState::placementsChanged);
  markDirty();
}

void AppState::setLayoutLocked(bool value) {
  const bool changed = value != layoutLocked_;
  publishField(this, layoutLocked_, value, &AppState::layoutLockedChanged);
  if (changed) markDirty();
}

void AppState::setPreferredPrinterID(std::optional<std::string> value) {
  publishField(this, preferredPrinterID_, std::move(value), &AppState::preferredPrinterIDChanged);
  persistPreferredPrinterID();
}

// Removing the key, rather than storing an empty text, lets the constructor read "no printer
// chosen" at the next start.
void AppState::persistPreferredPrinterID() {
  if (preferredPrinterID_) {
    defaults_->setText(preferredPrinterKey, *preferredPrinterID_);
  } else {
    defaults_->remove(preferredPrinterKey);
  }
}

// Leaves the document unmarked, because a library change concerns it only when the sticker is
// placed; markDirtyIfPlaced is the separate call for that.
void AppState::updateLibrary(const std::function<void(std::vector<StickerGroup>&)>& change) {
  library_.updateGroups(change);
  emit libraryChanged();
}

void AppState::updateSticker(StickerLocation location,
                             const std::function<void(Sticker&)>& change) {
  library_.updateSticker(location, change);
  emit libraryChanged();
}

bool AppState::updateSticker(const Uuid& stickerID, const std::function<void(Sticker&)>& change) {
  const auto location = library_.locate(stickerID);
  if (!location) return false;
  updateSticker(*location, change);
  return true;
}

// Works on the placements themselves, without a copy. The signal must follow the change: it also
// reaches documentWork_, which then asks anew which stickers are on the sheet.
void AppState::updatePlacements(const std::function<void(std::vector<Placement>&)>& change) {
  change(placements_);
  emit placementsChanged();
  markDirty();
}

// Filters without reordering, and asks for trust by serial number on each call, so a printer
// trusted since the last scan appears without a new one.
std::vector<DiscoveredDevice> AppState::selectablePrinters() const {
  if (!knownPrinters_->trustedOnlyMode()) return discoveredPrinters_;
  std::vector<DiscoveredDevice> trusted;
  for (const auto& device : discoveredPrinters_) {
    if (knownPrinters_->isTrusted(device.serial)) trusted.push_back(device);
  }
  return trusted;
}

bool AppState::sheetSupportsCut() const {
  return sheetSettings_.supportsCut();
}

bool AppState::isCutPreviewVisible() const {
  return sheetScene().isCutPreviewVisible();
}

double AppState::sheetWidthPx() const {
  return sheetSettings_.sizePoints().width;
}

double AppState::sheetHeightPx() const {
  return sheetSettings_.sizePoints().height;
}

QString AppState::documentTitle() const {
  return documentTitleFor(documentURL_);
}

QString AppState::itemNoun() const {
  return sheetSupportsCut() ? QStringLiteral("Sticker") : QStringLiteral("Image");
}

const Sticker* AppState::sticker(const Uuid& id) const {
  return library_.sticker(id);
}

std::optional<StickerLocation> AppState::locateSticker(const Uuid& id) const {
  return library_.locate(id);
}

// While suppressDirty is set the edit is not counted either. Calling setDocumentModified(true)
// directly goes past the switch.
void AppState::markDirty() {
  if (!suppressDirty) setDocumentModified(true);
}

// A hidden placement counts as well, since only the sticker's ID is compared. documentWork_ uses
// this same test to decide whether work on a sticker belongs to the document.
bool AppState::isOnSheet(const Uuid& stickerID) const {
  return std::any_of(placements_.begin(), placements_.end(),
                     [&](const Placement& placement) { return placement.stickerID == stickerID; });
}

void AppState::markDirtyIfPlaced(const Uuid& stickerID) {
  if (!suppressDirty && isOnSheet(stickerID)) setDocumentModified(true);
}

// Of the setters from here down, only setDocumentModified touches the modified state; the others
// assign and announce, and leave marking to their caller.
void AppState::setLibrary(StickerLibrary value) {
  publishField(this, library_, std::move(value), &AppState::libraryChanged);
}

void AppState::setSelection(std::set<Uuid> value) {
  publishField(this, selection_, std::move(value), &AppState::selectionChanged);
}

void AppState::setSelectedLibraryStickerID(std::optional<Uuid> value) {
  publishField(this, selectedLibraryStickerID_, std::move(value),
               &AppState::selectedLibraryStickerIDChanged);
}

void AppState::setDocumentURL(std::optional<QString> value) {
  publishField(this, documentURL_, std::move(value), &AppState::documentURLChanged);
}

// Each true counts as an edit even when the flag is already set, because the flag alone cannot
// show a change made during a save: one begun at 7 edits finds 8 if something was edited
// meanwhile. Edits made while work lands are counted a second time in landedEdits_, to tell them
// from the others. Setting false leaves both counts alone, and the counts move before listeners
// hear of the change.
void AppState::setDocumentModified(bool value) {
  if (value) {
    ++documentEdits_;
    if (documentWork_.isLanding()) ++landedEdits_;
  }
  publishField(this, documentModified_, std::move(value), &AppState::documentModifiedChanged);
}

void AppState::setIsTemplateSession(bool value) {
  publishField(this, isTemplateSession_, std::move(value), &AppState::isTemplateSessionChanged);
}

void AppState::setPrinter(PrinterState value) {
  publishField(this, printer_, std::move(value), &AppState::printerChanged);
}

void AppState::setDiscoveredPrinters(std::vector<DiscoveredDevice> value) {
  publishField(this, discoveredPrinters_, std::move(value), &AppState::discoveredPrintersChanged);
}

void AppState::setIsScanningPrinters(bool value) {
  publishField(this, isScanningPrinters_, std::move(value), &AppState::isScanningPrintersChanged);
}

void AppState::setShowDevicePicker(bool value) {
  publishField(this, showDevicePicker_, std::move(value), &AppState::showDevicePickerChanged);
}

void AppState::setShowCutPreview(bool value) {
  publishField(this, showCutPreview_, std::move(value), &AppState::showCutPreviewChanged);
}

void AppState::setShowBackground(bool value) {
  publishField(this, showBackground_, std::move(value), &AppState::showBackgroundChanged);
}

void AppState::setLockAspectRatio(bool value) {
  publishField(this, lockAspectRatio_, std::move(value), &AppState::lockAspectRatioChanged);
}

void AppState::setLastSaved(std::optional<QDateTime> value) {
  publishField(this, lastSaved_, std::move(value), &AppState::lastSavedChanged);
}

void AppState::setSelectedCutLayerID(std::optional<Uuid> value) {
  publishField(this, selectedCutLayerID_, std::move(value), &AppState::selectedCutLayerIDChanged);
}

}  // namespace glimra
