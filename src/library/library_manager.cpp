#include "library/library_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <span>
#include <utility>

#include "geometry/subject_segmenter.h"
#include "library/library_change_watch.h"
#include "library/library_file_writer.h"
#include "library/library_index.h"
#include "library/scan_count.h"
#include "platform/app_paths.h"
#include "platform/app_pools.h"
#include "platform/bulk_work_pool.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_set_aside.h"
#include "platform/future_outcome.h"
#include "platform/line_logger.h"
#include "platform/set_aside_folder.h"
#include "platform/user_defaults.h"
#include "platform/worker_pool.h"
#include "state/app_state.h"
#include "state/document_assets.h"
#include "state/placement_index.h"
#include "state/work_wait.h"

namespace glimra {
namespace {

// Why a library held for the bytes after it was not saved.
QString heldBytesKept(const LibraryStrayBytes& held) {
  return QStringLiteral(
             "The library was not saved, so that \u201C%1\u201D keeps the bytes after its "
             "library.")
      .arg(QFileInfo(held.path).fileName());
}

QString makeFolder(const QString& path) {
  QDir().mkpath(path);  // a failure shows at the file operation that follows
  return path;
}

// The stickers of a package list; one that cannot be materialised is left out alone.
std::vector<Sticker> materializeReadable(const std::vector<SessionStickerAsset>& assets,
                                         const LibraryManager::AssetMaterializer& materialize) {
  std::vector<Sticker> stickers;
  for (const SessionStickerAsset& asset : assets) {
    try {
      stickers.push_back(materialize ? materialize(asset) : asset.materializeSticker());
    } catch (const FileChanged&) {
      // Not the sticker's fault: the whole file is read again.
      throw;
    } catch (const std::exception& error) {
      logLine(std::string("[Library] Skipped sticker ") + asset.id.text() + ": " + error.what());
    }
  }
  return stickers;
}

// A bookmark is the file's absolute path; it resolves when it names one.
std::optional<QString> resolveBookmark(const QByteArray& bookmark) {
  const QString path = QString::fromUtf8(bookmark);
  if (path.isEmpty() || !QDir::isAbsolutePath(path)) return std::nullopt;
  return path;
}

// How long the subject segmenter's network stays read after a Remove Background, for the
// next one of a run of them.
constexpr std::chrono::minutes kSegmenterIdle{2};

// A sticker whose image Remove Background would take to the segmenter: a raster file. A
// drawing (SVG) has no background to remove.
bool isPhotoSticker(const Sticker& sticker) {
  return sticker.fileURL && !sticker.isPlaceholder && !sticker.imageIsDrawing();
}

}  // namespace

LibraryManager::LibraryManager(QObject* parent)
    : QObject(parent),
      subjectSegmenter_(std::make_shared<SubjectSegmenter>()),
      libraryFile_(LibraryFile::Hooks{
          .keptAside = [this](const QString& path, const QString& keptAs,
                              bool saved) { tellKeptAside(path, keptAs, saved); },
      }),
      autoSaver_(
          libraryFile_,
          LibraryAutoSaver::Hooks{
              .snapshot =
                  [this] {
                    return state_ ? groupsForSaving(*state_) : std::vector<StickerGroup>{};
                  },
              // Not while the launch images are written: a sticker without its file would be
              // saved without its image.
              .mayWrite =
                  [this] {
                    return state_ && !externalLibraryURL_ && !autoLibraryLocked_ && !launchImages_;
                  },
              .saved =
                  [this] {
                    if (!externalLibraryURL_) setIsDirty(false);
                  },
              .failed =
                  [this](const QString& reason) {
                    showError(QStringLiteral("The sticker library could not be saved. Glimra will "
                                             "keep trying. %1")
                                  .arg(reason));
                  },
          }) {
  segmenterIdle_.setSingleShot(true);
  segmenterIdle_.setInterval(kSegmenterIdle);
  connect(&segmenterIdle_, &QTimer::timeout, this, &LibraryManager::forgetSubjectNetwork);
  connect(&subjectNetworkRead_, &QFutureWatcherBase::finished, &segmenterIdle_,
          qOverload<>(&QTimer::start));
}

// Remove Background still at work on the pool would keep a closing application busy writing
// a file no one will use.
LibraryManager::~LibraryManager() {
  for (const auto& [stickerID, removal] : backgroundRemovals_) removal.cancel.cancel();
  // The loading worker is waited for as the manager goes: the batch under way ends at once.
  stopLaunchImages();
}

void LibraryManager::setState(AppState* state) {
  disconnect(selectionWatch_);
  disconnect(librarySelectionWatch_);
  if (state_) state_->stickerFilesReady = nullptr;
  state_ = state;
  if (!state) return;
  // A layout saved while the launch copies are on their way: its worker writes the copies of
  // the placed stickers still missing, or waits for the one being written, before reading them.
  state->stickerFilesReady = [self = QPointer<LibraryManager>(this)](
                                 const std::vector<StickerGroup>& groups) -> std::function<void()> {
    const std::shared_ptr<const LibraryIndex> index = self ? self->launchIndex() : nullptr;
    if (!index) return {};
    std::vector<Sticker> stickers;
    for (const StickerGroup& group : groups)
      stickers.insert(stickers.end(), group.stickers.begin(), group.stickers.end());
    // On that worker itself, not behind the launch's batches on the bulk threads: the ending's
    // keep has seconds, and a batch on a slow disk takes longer.
    return [index, stickers = std::move(stickers)] {
      index->writeImagesOf(stickers, LibraryIndex::WhenChanged::wait,
                           LibraryIndex::On::callingThread);
    };
  };
  selectionWatch_ = connect(state, &AppState::selectionChanged, this,
                            &LibraryManager::prepareSubjectNetworkForSelection);
  librarySelectionWatch_ = connect(state, &AppState::selectedLibraryStickerIDChanged, this,
                                   &LibraryManager::prepareSubjectNetworkForSelection);
}

void LibraryManager::prepareSubjectNetworkForSelection() {
  if (!state_ || subjectNetworkRead_.isRunning()) return;
  std::optional<Uuid> stickerID = state_->selectedLibraryStickerID();
  if (!stickerID && state_->selection().size() == 1) {
    if (const Placement* placement = findPlacement(*state_, *state_->selection().begin()))
      stickerID = placement->stickerID;
  }
  const Sticker* sticker = stickerID ? state_->sticker(*stickerID) : nullptr;
  if (sticker == nullptr || !isPhotoSticker(*sticker)) return;
  // Reading the network takes seconds on a busy machine: it is done while the user still
  // looks, and freed again by the idle timer when no Remove Background follows.
  subjectNetworkRead_.setFuture(
      QtConcurrent::run(&backgroundPool(), [segmenter = subjectSegmenter_] {
        lowerThreadToBackgroundWeight();
        try {
          segmenter->prepare();
        } catch (const SubjectSegmenter::Unavailable&) {
          // Remove Background itself says what is wrong, when the user asks for it.
        }
      }));
}

void LibraryManager::setIsDirty(bool value) {
  isDirty_ = value;
  emit isDirtyChanged();
}

void LibraryManager::setExternalLibraryURL(std::optional<QString> value,
                                           std::optional<FileFingerprint> asKnown) {
  externalLibraryURL_ = std::move(value);
  libraryFile_.use(externalLibraryURL_.value_or(autoLibraryURL()), asKnown);
  externalStrayBytesDue_ = false;
  emit externalLibraryURLChanged();
}

void LibraryManager::setIsScanning(bool value) {
  isScanning_ = value;
  emit isScanningChanged();
}

void LibraryManager::raiseScanCount() {
  ++activeScanCount_;
  setIsScanning(activeScanCount_ > 0);
}

void LibraryManager::lowerScanCount() {
  --activeScanCount_;
  setIsScanning(activeScanCount_ > 0);
}

void LibraryManager::showError(const QString& message) {
  logLine(std::string("[Library] ") + message.toStdString());
  if (!state_ || state_->dialogs() == nullptr) return;
  Alert alert;
  alert.style = Alert::Style::warning;
  alert.message = message;
  state_->dialogs()->runAlert(alert);
}

// --- Locations -------------------------------------------------------------------------------

QString LibraryManager::applicationFolder() {
  return makeFolder(applicationDataDirectory());
}

QString LibraryManager::autoLibraryURL() {
  return applicationFolder() + QStringLiteral("/autolibrary.glimlib");
}

QString LibraryManager::libraryAssetsDirectory() {
  return makeFolder(QFileInfo(autoLibraryURL()).absolutePath() + QStringLiteral("/LibraryAssets"));
}

// --- Launch load -----------------------------------------------------------------------------

void LibraryManager::expectLaunchLoad() {
  if (std::exchange(launchLoadExpected_, true)) return;
  raiseScanCount();
}

QCoro::Task<void> LibraryManager::loadOnLaunch() {
  // The sidebar shows the library is on its way rather than that it is empty.
  const ScanCount scanning(this);
  if (std::exchange(launchLoadExpected_, false)) lowerScanCount();
  if (!state_) co_return;
  const QPointer<LibraryManager> self(this);
  // What a write of the library's own files left under a temporary name, cut off with an
  // earlier run (a photo stored, an image edited or the automatic library saved as the desktop
  // ended it): it can never be placed, and nothing else would remove it.
  co_await loader_.run([] {
    for (const QString& folder : {libraryAssetsDirectory(), applicationFolder()}) {
      removeStagedFilesOfEarlierRuns(stagedFilesIn(folder));
    }
    // And the images of a library cleared by a run that ended before they were all removed.
    removeFoldersSetAside(libraryAssetsDirectory());
  });
  if (!self || !state_) co_return;

  if (const auto bookmark = state_->defaults().bytes(externalBookmarkKey)) {
    const auto path = resolveBookmark(*bookmark);
    std::optional<QString> failure;
    if (path) {
      try {
        const LaunchRead read =
            co_await loadLaunchIndex(*path, QFileInfo(*path).completeBaseName().toStdString());
        if (!self || !state_) co_return;
        setExternalLibraryURL(*path, read.asRead);
        setIsDirty(false);
        startAutoSaveTimer();
        if (read.leftStrayBytes) saveWithoutStrayBytes();
        writeLaunchImages();
        co_return;
      } catch (const std::exception& error) {
        failure = QString::fromStdString(error.what());
      }
      if (!self || !state_) co_return;
    }
    state_->defaults().remove(externalBookmarkKey);
    // The bookmark is gone after this, so the user hears of it once. The file itself is the
    // user's own and is left where it is; nothing writes to it any more.
    if (path) {
      const QFileInfo file(*path);
      const QString kept =
          file.exists() ? QStringLiteral(" The file was left as it is.") : QString();
      showError(QStringLiteral("The sticker library \u201C%1\u201D in \u201C%2\u201D could not be "
                               "opened, so the library kept by Glimra is used instead. %3%4")
                    .arg(file.fileName(), file.absolutePath(), failure.value_or(QString()), kept));
    } else {
      showError(
          QStringLiteral("The sticker library Glimra used last could not be found, so the "
                         "library kept by Glimra is used instead."));
    }
  }

  const QString autoPath = autoLibraryURL();
  LaunchRead read;
  if (QFileInfo::exists(autoPath)) {
    std::optional<QString> failure;
    try {
      read = co_await loadLaunchIndex(autoPath, std::nullopt);
    } catch (const std::exception& error) {
      failure = QString::fromStdString(error.what());
    }
    if (!self || !state_) co_return;
    if (failure) setAsideUnreadableLibrary(autoPath, *failure);
  }
  setIsDirty(false);
  startAutoSaveTimer(read.asRead);
  if (read.leftStrayBytes) saveWithoutStrayBytes();
  writeLaunchImages();
}

// The images still to write and how far the writing has come, shared with the worker.
struct LibraryManager::LaunchImages {
  LibraryIndex index;
  std::atomic<std::size_t> written = 0;
  // The process is ending: no batch writes further.
  std::atomic<bool> stopped = false;
  // Placing a sticker has its copy written ahead of the batches, on the library file's thread,
  // so that the sheet shows it soon and the window never waits for the disk as the user drops it.
  QMetaObject::Connection placing;
  QMetaObject::Connection sizing;
  // The stickers on the sheet whose copies are written: a placement dragged about changes
  // the placements at every move, and only a newly placed sticker has anything to write.
  std::set<Uuid> placed;
};

QCoro::Task<LibraryManager::LaunchRead> LibraryManager::loadLaunchIndex(
    QString path, std::optional<std::string> name) {
  const QPointer<LibraryManager> self(this);
  // A file with more after the library (a second library appended, say) is rewritten without
  // it by the first save: it is kept whole under a dated name first.
  std::pair<LibraryIndex, std::optional<LibraryStrayBytes>> loaded =
      co_await loader_.run([path, name, ending = ending_] {
        // What a save or such a copy left, cut off with an earlier run (killed while it wrote).
        removeStagedFilesOfEarlierRuns(stagedFilesOf(path));
        LibraryIndex index = LibraryIndex::read(path, name);
        std::optional<LibraryStrayBytes> stray;
        if (index.strayBytes.count > 0) {
          stray = LibraryStrayBytes::keep(path, index.strayBytes, ending);
        }
        return std::pair(std::move(index), std::move(stray));
      });
  if (!self || !state_) co_return LaunchRead{};
  LibraryIndex index = std::move(loaded.first);
  const std::optional<LibraryStrayBytes> stray = std::move(loaded.second);
  const LaunchRead read{index.fileFingerprint(),
                        stray && stray->next() == LibraryStrayBytes::Next::rewrite};
  // Held from now, before anything saves it, until the user has agreed.
  if (stray && stray->next() == LibraryStrayBytes::Next::ask) holdForStrayBytes(*stray, !name);
  libraryFile_.useImageTexts(index.imageTexts(), path);
  std::vector<StickerGroup> groups = std::move(index.groups);
  // Told once the library shows, so the launch goes on meanwhile.
  if (index.skippedStickers > 0) {
    QTimer::singleShot(0, this, [this, path, skipped = index.skippedStickers] {
      reportSkippedStickers(skipped, path);
    });
  }
  if (stray) QTimer::singleShot(0, this, [this, stray = *stray] { reportStrayBytes(stray); });
  // Set before the groups show, so nothing saves a sticker whose file is still to come.
  if (index.imageCount() > 0) {
    launchImages_ = std::make_shared<LaunchImages>();
    launchImages_->index = std::move(index);
    launchImages_->placing = connect(state_, &AppState::placementsChanged, this, [this] {
      std::vector<Sticker> newlyPlaced;
      for (const Placement& placement : state_->placements()) {
        if (!launchImages_->placed.insert(placement.stickerID).second) continue;
        if (const Sticker* sticker = state_->sticker(placement.stickerID))
          newlyPlaced.push_back(*sticker);
      }
      if (!newlyPlaced.empty()) writePlacedLaunchImages(std::move(newlyPlaced));
    });
    launchImages_->sizing = connect(state_, &AppState::stickerPlaced, this,
                                    &LibraryManager::sizePlacingOnceItsImageLands);
  }
  putLaunchGroups(std::move(groups));
  co_return read;
}

QCoro::Task<void> LibraryManager::writeLaunchImages() {
  const std::shared_ptr<LaunchImages> images = launchImages_;
  if (!images) co_return;
  const QPointer<LibraryManager> self(this);
  // Batches small enough that the first cards fill in soon, large enough to use every core.
  constexpr std::size_t kBatch = 64;
  const std::size_t count = images->index.imageCount();
  LibraryIndex::Shortfall missing;
  {
    const ScanCount scanning(this);
    while (images->written < count) {
      const std::size_t from = images->written;
      const LibraryIndex::Shortfall batch = co_await loader_.run([images, from, count] {
        const std::size_t to = std::min(from + kBatch, count);
        const LibraryIndex::Shortfall shortfall =
            images->index.writeImages(from, to, &images->stopped);
        // Stopped part way, the rest is left to the save that finishes the copies.
        if (!images->stopped) images->written = to;
        return shortfall;
      });
      if (!self || launchImages_ != images || images->stopped) co_return;
      if (batch) {
        missing = {missing.count + batch.count, batch.reason, batch.folder,
                   missing.changed + batch.changed};
      }
      emit launchImagesWritten();
    }
  }
  if (missing) {
    // The library stays held back from saving meanwhile: saved now, the stickers whose copies
    // are missing would be written without their images, over the only file that has them.
    // The retry is due before the alert goes up, as the alert waits for the user.
    retryLaunchImagesLater(images);
    showError(QString::fromStdString(missing.launchAlert()));
    co_return;
  }
  launchImagesDone();
}

void LibraryManager::retryLaunchImagesLater(std::shared_ptr<LaunchImages> images) {
  if (!state_) return;
  state_->clock().schedule(LibraryAutoSaver::kRetryDelay,
                           [self = QPointer<LibraryManager>(this), images] {
                             if (self && self->launchImages_ == images && !images->stopped) {
                               self->retryLaunchImages(images);
                             }
                           });
}

QCoro::Task<void> LibraryManager::retryLaunchImages(std::shared_ptr<LaunchImages> images) {
  const QPointer<LibraryManager> self(this);
  // Only the stickers still in the library count: one the user removed is saved by nothing.
  // A file that settled to other bytes is read again rather than waited for.
  const LibraryIndex::Shortfall missing =
      co_await loader_.run([images, stickers = libraryStickers()] {
        return images->index.writeImagesOf(stickers, LibraryIndex::WhenChanged::readAgain);
      });
  if (!self || launchImages_ != images) co_return;
  emit launchImagesWritten();
  if (missing) {
    retryLaunchImagesLater(images);
  } else {
    launchImagesDone();
  }
}

LibraryIndex::Shortfall LibraryManager::writeLaunchImagesOf(
    const std::vector<Sticker>& stickers) const {
  if (!launchImages_) return {};
  return launchImages_->index.writeImagesOf(stickers);
}

void LibraryManager::stopLaunchImages() {
  if (launchImages_) launchImages_->stopped = true;
  ending_.cancel();
}

QCoro::Task<LibraryIndex::Shortfall> LibraryManager::awaitLaunchImagesOf(
    std::vector<Sticker> stickers) {
  const std::shared_ptr<LaunchImages> images = launchImages_;
  if (!images) co_return LibraryIndex::Shortfall{};
  // A few copies, on that thread itself rather than queued behind the batch on the bulk threads.
  const LibraryIndex::Shortfall missing =
      co_await outcomeOf(libraryFile_.run([images, stickers = std::move(stickers)] {
        return images->index.writeImagesOf(stickers, LibraryIndex::WhenChanged::wait,
                                           LibraryIndex::On::callingThread);
      }));
  co_return missing;
}

QCoro::Task<void> LibraryManager::writePlacedLaunchImages(std::vector<Sticker> stickers) {
  const QPointer<LibraryManager> self(this);
  co_await awaitLaunchImagesOf(std::move(stickers));
  // Not left for the batch under way, which on a slow disk takes a while yet.
  if (self) emit self->launchImagesWritten();
}

QCoro::Task<void> LibraryManager::sizePlacingOnceItsImageLands(Uuid placementID) {
  const std::shared_ptr<LaunchImages> images = launchImages_;
  if (!images || !state_) co_return;
  const Placement* placed = findPlacement(*state_, placementID);
  if (placed == nullptr || placed->size != Sticker::kSizeWithoutImage) co_return;
  const Sticker* sticker = state_->sticker(placed->stickerID);
  if (sticker == nullptr) co_return;
  // What a drop and Place on Sheet size a photo at.
  constexpr double kPlacingDPI = 300;
  const Size sheet{state_->sheetWidthPx(), state_->sheetHeightPx()};
  const QPointer<LibraryManager> self(this);
  // After the copy, on the thread that writes it: its header is read there too.
  const Size size = co_await outcomeOf(libraryFile_.run([images, sticker = *sticker, sheet] {
    images->index.writeImagesOf(std::span(&sticker, 1));
    return sticker.initialPlacementSize(sheet, false, kPlacingDPI);
  }));
  if (self && self->state_)
    self->state_->sizePlacingFromImage(placementID, Sticker::kSizeWithoutImage, size);
}

std::shared_ptr<const LibraryIndex> LibraryManager::launchIndex() const {
  if (!launchImages_) return nullptr;
  return {launchImages_, &launchImages_->index};
}

std::optional<QString> LibraryManager::finishLaunchImages(Waiting waiting) {
  const std::shared_ptr<LaunchImages> images = launchImages_;
  if (!images) return std::nullopt;
  // On the library file's thread, just ahead of the write that copies their bytes: a library
  // of photos takes a while on a slow disk, and the window goes on painting meanwhile. Each copy
  // is written once, whoever asks first, so the batch under way on the loading worker may go
  // on beside it.
  const QFuture<std::optional<QString>> finishing = libraryFile_.run(launchImagesFirst());
  const QPointer<LibraryManager> self(this);
  if (waiting == Waiting::whileAnswering) waitWhileWorking(QFuture<void>(finishing));
  if (const std::optional<QString> refused = finishing.result()) return refused;
  if (self && launchImages_ == images) launchImagesDone();
  return std::nullopt;
}

LibraryFile::Ready LibraryManager::launchImagesFirst() const {
  if (!launchImages_) return {};
  return [images = launchImages_, stickers = libraryStickers()] {
    return writeLaunchImagesLeft(*images, stickers);
  };
}

std::optional<QString> LibraryManager::writeLaunchImagesLeft(LaunchImages& images,
                                                             const std::vector<Sticker>& stickers) {
  try {
    const std::size_t count = images.index.imageCount();
    images.index.writeImages(images.written, count);
    images.written = count;
    // Those of the library's stickers that failed before are tried again.
    if (const LibraryIndex::Shortfall missing =
            images.index.writeImagesOf(stickers, LibraryIndex::WhenChanged::readAgain)) {
      return QString::fromStdString(missing.refusal("The library").what());
    }
  } catch (const std::exception& error) {
    return QString::fromStdString(error.what());
  }
  return std::nullopt;
}

std::vector<Sticker> LibraryManager::libraryStickers() const {
  std::vector<Sticker> stickers;
  if (state_)
    state_->library().forEachSticker([&](const Sticker& sticker) { stickers.push_back(sticker); });
  return stickers;
}

void LibraryManager::dropLaunchImages() {
  if (!launchImages_) return;
  launchImages_->stopped = true;
  launchImagesDone();
}

void LibraryManager::launchImagesDone() {
  if (launchImages_) {
    disconnect(launchImages_->placing);
    disconnect(launchImages_->sizing);
  }
  launchImages_.reset();
  // A save held back while the copies were coming is due now.
  autoSaver_.saveChangesSoon();
  if (std::exchange(externalStrayBytesDue_, false)) saveWithoutStrayBytes();
}

void LibraryManager::putLaunchGroups(std::vector<StickerGroup> groups) {
  if (groups.empty()) return;
  // Whatever the user added while the file was read stays, after the loaded groups.
  state_->updateLibrary([&](std::vector<StickerGroup>& library) {
    library.insert(library.begin(), std::make_move_iterator(groups.begin()),
                   std::make_move_iterator(groups.end()));
  });
}

void LibraryManager::reportSkippedStickers(std::size_t count, const QString& path) {
  showError(
      QStringLiteral("%1 of \u201C%2\u201D could not be read and %3 left out of the library.")
          .arg(count == 1 ? QStringLiteral("1 sticker") : QStringLiteral("%1 stickers").arg(count),
               QFileInfo(path).fileName(),
               count == 1 ? QStringLiteral("was") : QStringLiteral("were")));
}

void LibraryManager::reportStrayBytes(const LibraryStrayBytes& stray) {
  if (!stray.toBeTold()) {
    logLine("[Library] " + stray.path.toStdString() + " still ends with bytes after the library; " +
            "a copy of it as it is was kept as " + stray.keptWhole->path.toStdString());
    return;
  }
  if (stray.next() != LibraryStrayBytes::Next::ask) {
    showError(stray.alert().message);
    return;
  }
  if (agreesToLeaveStrayBytesOut()) saveWithoutStrayBytes();
}

void LibraryManager::holdForStrayBytes(const LibraryStrayBytes& stray, bool automatic) {
  heldForStrayBytes_ = HeldForStrayBytes{stray, automatic};
  if (automatic) autoLibraryLocked_ = true;
}

bool LibraryManager::agreesToLeaveStrayBytesOut() {
  if (!heldForStrayBytes_ || !state_ || state_->dialogs() == nullptr) return false;
  const Alert alert = heldForStrayBytes_->stray.alert();
  logLine("[Library] " + alert.message.toStdString());
  if (state_->dialogs()->runAlert(alert).button != LibraryStrayBytes::kLeaveOut) return false;
  leaveStrayBytesOut();
  return true;
}

void LibraryManager::leaveStrayBytesOut() {
  if (heldForStrayBytes_ && heldForStrayBytes_->automatic) autoLibraryLocked_ = false;
  heldForStrayBytes_.reset();
}

const LibraryStrayBytes* LibraryManager::heldFileInUse() const {
  if (!heldForStrayBytes_) return nullptr;
  const bool inUse = heldForStrayBytes_->automatic
                         ? !externalLibraryURL_
                         : heldForStrayBytes_->stray.path == externalLibraryURL_;
  return inUse ? &heldForStrayBytes_->stray : nullptr;
}

bool LibraryManager::hasChangesToAskAbout() const {
  return isDirty_ && (externalLibraryURL_ || heldFileInUse() != nullptr);
}

std::optional<QString> LibraryManager::whatSavingLoses() const {
  if (const LibraryStrayBytes* held = heldFileInUse()) return held->whatSavingLoses();
  return std::nullopt;
}

bool LibraryManager::saveAsAnswered() {
  if (heldFileInUse() != nullptr) leaveStrayBytesOut();
  return !externalLibraryURL_ || saveExternalLibrary();
}

void LibraryManager::saveWithoutStrayBytes() {
  if (!externalLibraryURL_) {
    autoSaver_.saveAgain();
    return;
  }
  if (launchImages_) {
    externalStrayBytesDue_ = true;
  } else if (!isDirty_) {
    rewriteExternalLibrary();
  }
}

void LibraryManager::setAsideUnreadableLibrary(const QString& path, const QString& reason) {
  const std::optional<QString> aside = setFileAside(path);
  if (!aside) {
    autoLibraryLocked_ = true;
    showError(QStringLiteral(
                  "The sticker library could not be read and will not be saved until Glimra is "
                  "restarted, so that \u201C%1\u201D is kept as it is. %2")
                  .arg(path, reason));
    return;
  }
  const QFileInfo kept(*aside);
  showError(QStringLiteral("The sticker library could not be read. %1 The file was kept as "
                           "\u201C%2\u201D in \u201C%3\u201D, and a new library was started.")
                .arg(reason, kept.fileName(), kept.absolutePath()));
}

std::vector<StickerGroup> LibraryManager::materializeGroups(
    const std::vector<SessionStickerAsset>& stickers, const std::vector<GlimLibraryGroup>& groups,
    const std::optional<std::string>& name, const AssetMaterializer& materialize) {
  const std::string fallback = name.value_or(std::string(kImportedFilesGroupName));
  std::vector<StickerGroup> loaded;
  if (!groups.empty()) {
    for (const GlimLibraryGroup& group : groups) {
      if (group.name == kDocumentAssetsGroupName) continue;
      std::vector<Sticker> materialized = materializeReadable(group.stickers, materialize);
      if (materialized.empty()) continue;
      loaded.push_back(StickerGroup{Uuid::random(), group.name.empty() ? fallback : group.name,
                                    StickerGroup::Kind::local, std::move(materialized)});
    }
  } else {
    std::vector<Sticker> materialized = materializeReadable(stickers, materialize);
    if (!materialized.empty()) {
      loaded.push_back(StickerGroup{Uuid::random(), fallback, StickerGroup::Kind::local,
                                    std::move(materialized)});
    }
  }
  return loaded;
}

std::size_t LibraryManager::stickersToLoad(const GlimLibraryPackage& package) {
  if (package.groups.empty()) return package.stickers.size();
  std::size_t count = 0;
  for (const GlimLibraryGroup& group : package.groups) {
    if (group.name != kDocumentAssetsGroupName) count += group.stickers.size();
  }
  return count;
}

// --- Saving ----------------------------------------------------------------------------------

std::vector<StickerGroup> LibraryManager::groupsForSaving(const AppState& state) {
  std::vector<StickerGroup> groups;
  for (const StickerGroup& group : state.library()) {
    if (group.name != kDocumentAssetsGroupName) groups.push_back(group);
  }
  return groups;
}

void LibraryManager::saveAutoLibrary(AppState& state) {
  if (const auto failure = writeAutoLibrary(state, Waiting::blocking)) {
    logLine("[Library] Could not save the library: " + failure->toStdString());
  }
}

std::optional<QString> LibraryManager::writeAutoLibrary(AppState& state, Waiting waiting) {
  if (externalLibraryURL_) return std::nullopt;
  // Changes nobody gave up, which no save could write: the ending notes them for the next start.
  if (const LibraryStrayBytes* held = heldFileInUse(); held && isDirty_) {
    return heldBytesKept(*held);
  }
  if (autoLibraryLocked_) return std::nullopt;
  const QPointer<LibraryManager> self(this);
  if (const auto refused = finishLaunchImages(waiting)) return refused;
  if (!self) return std::nullopt;
  return autoSaver_.saveNow(groupsForSaving(state), autoLibraryURL(), waiting);
}

std::optional<QString> LibraryManager::saveUnsavedLibrary(Waiting waiting) {
  if (!state_ || !autoSaver_.hasUnsavedChanges()) return std::nullopt;
  return saveAsItStands([this, waiting] { return writeAutoLibrary(*state_, waiting); });
}

bool LibraryManager::saveExternalLibrary() {
  if (!state_ || !externalLibraryURL_) return false;
  if (const auto failure =
          saveAsItStands([this] { return writeExternalLibrary(Waiting::whileAnswering); })) {
    showError(*failure);
    return false;
  }
  return true;
}

std::optional<QString> LibraryManager::saveAsItStands(
    const std::function<std::optional<QString>()>& write) {
  // Work still on its way lands while the file is written (a photo traced, a Remove
  // Background's result) and is in no file yet, so it is written too: the library is saved once
  // a write ends with nothing changed since it began. The quit holds what the imports and drops
  // would store meanwhile, and the ending has stopped them, so that this ends.
  const QPointer<LibraryManager> self(this);
  for (;;) {
    if (!state_) return std::nullopt;
    const LibraryChangeWatch changes(*state_);
    if (auto failure = write()) return failure;
    if (!self || !changes.changed() || !state_) return std::nullopt;
    // The process was told to end meanwhile: the ending's own save wrote what had landed, and
    // nothing writes after what the ending noted.
    if (state_->documentFiles().isEnding()) return std::nullopt;
  }
}

std::optional<QString> LibraryManager::writeExternalLibrary(Waiting waiting) {
  const QPointer<LibraryManager> self(this);
  if (heldForStrayBytes_ && heldForStrayBytes_->stray.path == externalLibraryURL_) {
    // Asked again when the user saves: the bytes after the library are nowhere else.
    if (waiting == Waiting::blocking || !agreesToLeaveStrayBytesOut()) {
      return heldBytesKept(heldForStrayBytes_->stray);
    }
    if (!self) return std::nullopt;
  }
  if (const auto refused = finishLaunchImages(waiting)) return refused;
  if (!self || !state_ || !externalLibraryURL_) return std::nullopt;
  const LibraryChangeWatch changes(*state_);
  const QFuture<LibraryFile::Written> written = libraryFile_.write(
      groupsForSaving(*state_), *externalLibraryURL_, LibraryFile::IfEmpty::writeFile);
  if (waiting == Waiting::whileAnswering) waitWhileWorking(QFuture<void>(written));
  const std::optional<QString> failure = written.result().failure;
  if (!self) return failure;
  // Told first, as it happened first.
  libraryFile_.tellWhatWasKept();
  if (!failure) setIsDirty(changes.changed());
  return failure;
}

QCoro::Task<void> LibraryManager::rewriteExternalLibrary() {
  if (!state_ || !externalLibraryURL_) co_return;
  const QPointer<LibraryManager> self(this);
  const LibraryChangeWatch changes(*state_);
  const LibraryFile::Written written = co_await outcomeOf(libraryFile_.write(
      groupsForSaving(*state_), *externalLibraryURL_, LibraryFile::IfEmpty::writeFile));
  if (!self) co_return;
  if (written.failure) {
    showError(*written.failure);
    co_return;
  }
  setIsDirty(changes.changed());
}

void LibraryManager::tellKeptAside(const QString& file, const QString& keptAs, bool saved) {
  if (state_) state_->keptAsideTeller().tell(file, keptAs, saved);
}

LibraryManager::SaveEnd LibraryManager::beginSaveWithoutQuestions() {
  libraryFile_.endWithoutSyncing();
  SaveEnd write = beginEndingWrite();
  const QPointer<LibraryManager> self(this);
  return {write.writing, [self, end = std::move(write.end)] {
            const std::optional<QString> failure = end ? end() : std::nullopt;
            // The write tells of a file it kept aside through the event loop, which runs no
            // more: now, while it is noted for the next start.
            if (self) self->libraryFile_.tellWhatWasKept();
            return failure;
          }};
}

LibraryManager::SaveEnd LibraryManager::beginEndingWrite() {
  if (!state_) return {};
  const QPointer<LibraryManager> self(this);
  const auto refused = [](std::optional<QString> refusal) {
    return SaveEnd{{}, [refusal = std::move(refusal)] { return refusal; }};
  };
  if (externalLibraryURL_ && isDirty_) {
    if (heldForStrayBytes_ && heldForStrayBytes_->stray.path == externalLibraryURL_) {
      return refused(heldBytesKept(heldForStrayBytes_->stray));
    }
    const QFuture<LibraryFile::Written> written =
        libraryFile_.write(groupsForSaving(*state_), *externalLibraryURL_,
                           LibraryFile::IfEmpty::writeFile, launchImagesFirst());
    return {QFuture<void>(written), [self, written] {
              const std::optional<QString> failure = written.result().failure;
              // Nothing changes while the process ends: the library is as written.
              if (self && !failure) self->setIsDirty(false);
              return failure;
            }};
  }
  if (externalLibraryURL_ || !autoSaver_.hasUnsavedChanges()) return {};
  // Changes nobody gave up, which no save could write: the ending notes them for the next start.
  if (const LibraryStrayBytes* held = heldFileInUse(); held && isDirty_) {
    return refused(heldBytesKept(*held));
  }
  if (autoLibraryLocked_) return {};
  const LibraryAutoSaver::Save save =
      autoSaver_.beginSave(groupsForSaving(*state_), autoLibraryURL(), launchImagesFirst());
  return {QFuture<void>(save.written), [self, save] {
            return self ? self->autoSaver_.endSave(save) : save.written.result().failure;
          }};
}

void LibraryManager::startAutoSaveTimer(std::optional<FileFingerprint> asRead) {
  if (!state_) return;
  // The user's own file, when the library is in one, is in use already.
  if (!externalLibraryURL_) libraryFile_.use(autoLibraryURL(), asRead);
  autoSaver_.watch(*state_);
}

void LibraryManager::saveExternalBookmark(const QString& path) {
  if (!state_) return;
  const QString absolute = QFileInfo(path).absoluteFilePath();
  if (absolute.isEmpty()) return;
  state_->defaults().setBytes(externalBookmarkKey, absolute.toUtf8());
}

// --- Emptying --------------------------------------------------------------------------------

void LibraryManager::removeStickerIDsFromDocument(AppState& state, const std::set<Uuid>& ids) {
  std::set<Uuid> removed;
  for (const Placement& placement : state.placements()) {
    if (ids.contains(placement.stickerID)) removed.insert(placement.id);
  }
  if (removed.empty()) return;
  std::vector<Placement> kept;
  for (const Placement& placement : state.placements()) {
    if (!removed.contains(placement.id)) kept.push_back(placement);
  }
  state.setPlacements(std::move(kept));
  std::set<Uuid> selection = state.selection();
  for (const Uuid& id : removed) selection.erase(id);
  state.setSelection(std::move(selection));
}

void LibraryManager::clearLibrary(AppState& state) {
  std::set<Uuid> ids;
  state.library().forEachSticker([&ids](const Sticker& sticker) { ids.insert(sticker.id); });
  state.setLibrary({});
  removeStickerIDsFromDocument(state, ids);
  state.setSelectedLibraryStickerID(std::nullopt);
}

}  // namespace glimra
