#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QColor>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/counted_work.h"
#include "library/import_progress.h"
#include "library/import_store_gates.h"
#include "library/library_auto_saver.h"
#include "library/library_file.h"
#include "library/library_index.h"
#include "library/library_stray_bytes.h"
#include "model/cut_path.h"
#include "model/geometry_types.h"
#include "model/glim_package.h"
#include "model/placement.h"
#include "model/session_sticker_asset.h"
#include "model/sticker.h"
#include "model/sticker_group.h"
#include "platform/app_pools.h"
#include "platform/cancel_token.h"
#include "platform/clock.h"
#include "platform/uuid.h"
#include "platform/worker_pool.h"
#include "state/app_state.h"

namespace glimra {

class KnownStickers;
class SubjectSegmenter;
class SourceReads;
class UndoManager;

// The controller of the sticker library. The library itself lives in the application
// state (`AppState::library()`); this object loads and saves it, imports files, folders and
// packages into it, traces imported images and carries out the edits of its groups,
// stickers and sticker images. It lives on the main thread and holds the state weakly.
//
// Long work (decoding, masking, tracing) runs on the shared tracing worker from coroutines
// that look everything up again by ID when they resume.
class LibraryManager : public QObject {
  Q_OBJECT

 public:
  // A stored copy of an imported file and the SHA-256 of the source.
  struct StoredImage {
    QString path;
    std::string hash;
    friend bool operator==(const StoredImage&, const StoredImage&) = default;
  };

  // One group of a folder import: its name and its files in order.
  struct FolderGroup {
    QString name;
    QStringList files;
    friend bool operator==(const FolderGroup&, const FolderGroup&) = default;
  };

  static constexpr const char* externalBookmarkKey = "com.glimra.externalLibraryBookmark";
  // The group that imported files and dropped packages join when no other is named.
  static constexpr std::string_view kImportedFilesGroupName = "Imported Files";
  // A folder of more than this many images asks before it is imported.
  static constexpr std::size_t kLargeImportFileCount = 1000;
  // Raster images larger than this are stored re-encoded to fit kDownsampledSize.
  static constexpr int kDownsampleAboveWidth = 2400;
  static constexpr int kDownsampleAboveHeight = 4200;
  static constexpr int kDownsampledWidth = 1200;
  static constexpr int kDownsampledHeight = 2100;

  explicit LibraryManager(QObject* parent = nullptr);
  ~LibraryManager() override;

  // --- Observable fields -------------------------------------------------------------------
  bool isScanning() const { return isScanning_; }
  bool isDirty() const { return isDirty_; }
  void setIsDirty(bool value);
  const std::optional<QString>& externalLibraryURL() const { return externalLibraryURL_; }
  // `asKnown`: the file there as just read or written here. A file found there instead when
  // the library is next saved to it was put there by another program, and is moved aside.
  // The library file in use is the external one from now on, or the automatic one when none.
  void setExternalLibraryURL(std::optional<QString> value,
                             std::optional<FileFingerprint> asKnown = std::nullopt);
  // The library file in use, automatic or external, which every save of the library writes.
  LibraryFile& libraryFile() { return libraryFile_; }
  int activeScanCount() const { return activeScanCount_; }
  // The files of the imports in flight, and the way to cancel them.
  ImportProgress& importProgress() { return importProgress_; }

  // The sticker the sidebar is dragging; a drop on a group reads and clears it.
  std::optional<Uuid> activeStickerDragID;
  // Called on the worker as each read of a package the user hands over, drops, imports or loads
  // begins: a test holds the read there, as a share that stopped answering holds it. The reads
  // of one handing over go together, so no single path is named.
  std::function<void(const QString&)> packageReadBegins;

  AppState* state() const { return state_; }
  // Also watches the state's selection: a photo sticker selected has the subject segmenter's
  // network read ahead of its Remove Background.
  void setState(AppState* state);

  // --- Storage and persistence ---------------------------------------------------------------
  // "<data folder>/autolibrary.glimlib" and "<data folder>/LibraryAssets"; each call makes
  // the folders (a failure shows at the next file operation).
  static QString autoLibraryURL();
  static QString libraryAssetsDirectory();
  // The folder of the automatic library file, where edited images are written.
  static QString applicationFolder();

  // Loads the external library file, else the automatic one, then starts the autosave.
  // The file's index is read on a worker, so the window paints and answers meanwhile, and
  // its groups (before any the user added in the meantime) are in the library when this
  // ends. Their images' scratch copies are written afterwards on workers, in the library's
  // order, each batch announced by launchImagesWritten; nothing saves the library until
  // they are all in place.
  QCoro::Task<void> loadOnLaunch();
  // The window shows before the launch load begins: from now until it ends the library is
  // on its way, so the sidebar shows it loading rather than empty from the first frame.
  void expectLaunchLoad();
  // How a save someone waits for waits: with the window painting and answering meanwhile, or
  // blocking, when no event loop runs any more.
  using Waiting = LibraryAutoSaver::Waiting;
  // Writes the library to the automatic file, or removes that file when there is nothing
  // to keep; nothing while an external library file is in use. Blocking: returns once the
  // file is written, after the saves under way. A failure is only
  // logged: nothing tries again. Lays down a saved library for tests and benchmarks; the
  // application saves through the automatic saver and saveUnsavedLibrary.
  void saveAutoLibrary(AppState& state);
  // The save at quit: what changed since the last automatic save, written before returning,
  // waiting as told, with what lands meanwhile (the quit holds what imports would store).
  // Nothing when the launch load has not finished. Gives why the library could not be saved (a
  // full disk, launch copies still missing), for the quit to ask what to do; nothing when it is
  // saved.
  std::optional<QString> saveUnsavedLibrary(Waiting waiting = Waiting::blocking);
  // Writes the library to the external library file while the window goes on answering, with
  // what lands meanwhile, as saveUnsavedLibrary does; an alert and false on failure.
  bool saveExternalLibrary();
  // The library has changes to ask about before they are lost: unsaved changes to the user's
  // own file, or changes to the automatic library while it is held for bytes after its library
  // that no copy keeps (no save writes them until the user agrees to lose those bytes).
  bool hasChangesToAskAbout() const;
  // What saving those changes loses besides: the bytes after the library of a held file;
  // nothing when a save loses nothing.
  std::optional<QString> whatSavingLoses() const;
  // "Save" answered to the question about those changes, which agrees to what saving loses:
  // the user's own file is saved now (an alert and false on failure); the automatic library is
  // let go, for the save at quit to write.
  bool saveAsAnswered();
  // The save when the process is told to end and nobody can be asked: the changes to the
  // external library file are written to it, else those of the automatic library, as the save
  // at quit writes them. Begun, it is written on the library file's own thread (after the
  // launch copies it reads) and put in place without waiting for the disk, so that the ending
  // keeps the layout beside it rather than behind it. What it keeps aside is told as the state's
  // teller says, which the ending set to note it for the next start.
  struct SaveEnd {
    // Ends with the write, at once when there is nothing to write.
    QFuture<void> writing;
    // Waits for the write, blocking, and gives why it failed.
    std::function<std::optional<QString>()> end;
  };
  SaveEnd beginSaveWithoutQuestions();
  // Both steps at once.
  std::optional<QString> saveWithoutQuestions() { return beginSaveWithoutQuestions().end(); }
  // From now on the library is saved a few seconds after it changes (see LibraryAutoSaver);
  // `asRead` is the automatic file as the launch read it, nothing when it read none there.
  void startAutoSaveTimer(std::optional<FileFingerprint> asRead = std::nullopt);
  const LibraryAutoSaver& autoSaver() const { return autoSaver_; }
  LibraryAutoSaver& autoSaver() { return autoSaver_; }
  void saveExternalBookmark(const QString& path);
  void clearLibrary(AppState& state);
  static std::vector<StickerGroup> groupsForSaving(const AppState& state);
  // Makes the library sticker of a package's sticker; throws when it cannot.
  using AssetMaterializer = std::function<Sticker(const SessionStickerAsset&)>;
  // The groups a package puts in the library, with their stickers materialised (by
  // SessionStickerAsset::materializeSticker unless told otherwise); any thread.
  static std::vector<StickerGroup> materializeGroups(
      const std::vector<SessionStickerAsset>& stickers, const std::vector<GlimLibraryGroup>& groups,
      const std::optional<std::string>& name, const AssetMaterializer& materialize = {});
  // How many stickers of a package materializeGroups puts in the library when all can be.
  static std::size_t stickersToLoad(const GlimLibraryPackage& package);
  // The launch load's images are still being written: some stickers' files are not there.
  bool isWritingLaunchImages() const { return launchImages_ != nullptr; }
  // The process is ending: the launch's batches stop once the copies under way are written, so
  // that neither the ending's keep nor the process's exit waits for a whole library's images
  // (they are written again from the library at the next launch). A save, or whatever reads a
  // sticker's file, still writes the copies it needs. A copy of a whole library file, kept
  // before it is rewritten without bytes after the library, stops and leaves nothing.
  void stopLaunchImages();

  // --- Packages ------------------------------------------------------------------------------
  void exportStickerPackage(const Sticker& sticker, std::optional<Size> preferredPlacementSize);
  // Save Library… and Load Library…: the file is written or read on a worker while the
  // sidebar shows the library is busy.
  QCoro::Task<void> saveLibrary(std::optional<StickerGroup> group);
  QCoro::Task<void> loadLibrary();
  QCoro::Task<void> openPackageFiles(QStringList paths, AppState& state);
  // Adds a library package's groups by name, skipping what the library holds. Throws the
  // first sticker that cannot be materialised (FileError).
  void importPackageStickers(const GlimLibraryPackage& package, const std::string& groupName,
                             AppState& state);
  // A one-sticker package dropped on the sheet, read on the worker: the library sticker with
  // the package's id when there is one, else the package's sticker, added to "Imported Files"
  // with its image copied into the library's own assets. Nothing when the package cannot be
  // read; throws when its image cannot be copied.
  QCoro::Task<std::optional<Sticker>> adoptDroppedPackage(QString path, AppState& state);

  // --- Imports -------------------------------------------------------------------------------
  void addFolder();
  void addFiles();
  // Files dropped on the library (no target) or on one of its groups. The imports of one drop
  // share its `source`, so that a share that stops answering holds only that drop's reads; the
  // files alone are a source without it.
  QCoro::Task<void> importDroppedFiles(QStringList paths, std::optional<Uuid> targetGroupID,
                                       std::shared_ptr<SourceReads> source = nullptr);
  QCoro::Task<void> importFolder(QString folder, AppState& state);
  QCoro::Task<void> importFiles(QStringList paths, std::optional<Uuid> targetGroupID,
                                AppState& state, std::shared_ptr<SourceReads> source = nullptr);
  // An image dropped on the sheet: the library sticker to place, or nothing. Read as one of the
  // reads of `source`, the drop it came in, when given.
  QCoro::Task<std::optional<Sticker>> importDroppedImage(
      QString path, AppState& state, std::shared_ptr<SourceReads> source = nullptr);
  // Any import is under way: files added or dropped on the library or the sheet.
  bool isImporting() const { return importProgress_.isRunning() || droppedImports_.underWay() > 0; }
  // While one is held, the imports and the photos and packages dropped on the sheet go on
  // reading the user's files but write nothing into the library: the quit holds it from its
  // first wait to its answer, so that what it waits for ends and the library it saves lists
  // every file written there; let go, what was read meanwhile is written, as if nothing had been
  // asked.
  class [[nodiscard]] StoresHeld {
   public:
    explicit StoresHeld(LibraryManager& manager);
    ~StoresHeld();
    StoresHeld(const StoresHeld&) = delete;
    StoresHeld& operator=(const StoresHeld&) = delete;

   private:
    QPointer<LibraryManager> manager_;
  };
  // The quit's wait for the work on the library's own disk: the files the imports and drops are
  // writing into it, the outlines traced from them, and the image edits (Remove Background,
  // Fill Background) that write a new image; in the wait box while the window paints. Never for
  // a read of the user's files. False: the user cancelled the wait, and the quit with it.
  bool waitForLibraryWork();
  // The quit goes on: the imports stop and keep nothing they had not stored, and the photos and
  // packages dropped on the sheet store nothing further. What was imported or edited stays.
  void endImports();
  // Run on the read's thread before an import reads one of the user's files, given its path:
  // lets a test hold the read.
  std::function<void(const QString&)> importReadBegins;

  static QStringList scanFolderForImages(const QString& folder);
  static std::vector<FolderGroup> scanFolderGroups(const QString& folder);
  static std::map<QString, QStringList> groupFilesByFolder(const QStringList& files);

  void addStickers(const std::vector<Sticker>& stickers, const std::string& groupName,
                   std::optional<Uuid> targetGroupID, AppState& state);
  // Stickers to add under a group's name.
  struct GroupToAdd {
    const std::string& name;
    const std::vector<Sticker>& stickers;
  };
  // The same for several groups, in one change of the library: each change rebuilds the
  // library's index and is announced to every view of it, and a library of many groups
  // made one per group.
  void addGroups(const std::vector<GroupToAdd>& groups, std::optional<Uuid> targetGroupID,
                 AppState& state);
  // The sticker under a name neither the library nor the stickers accepted with it use.
  static Sticker uniqueStickerName(Sticker sticker, const KnownStickers& library,
                                   const KnownStickers& accepted);

  // --- Stickers from image files -------------------------------------------------------------
  // What an import reads of an image file of the user's, before anything of it is stored: why
  // it is not taken as an image, or its bytes; neither when it cannot be read or no reader
  // understands it.
  struct ReadImage {
    std::optional<QString> refusal;
    std::optional<QByteArray> bytes;
  };
  // Any thread: all an import reads of the user's file at `path`, the file refusalOf refuses
  // left unread (it may block its read). Nothing else reads the file after it.
  static ReadImage readImageFile(const QString& path);
  // A new sticker of the image file at `path` read as `bytes`, its copy stored in the library's
  // folder; nothing when it cannot be stored. Any thread: the perforation default is read
  // beforehand. `mayStore` is asked right before its copy is written: false stores nothing.
  static std::optional<Sticker> makeSticker(const QString& path, const QByteArray& bytes,
                                            bool perfCut,
                                            const std::function<bool()>& mayStore = {});
  // Why the file at `path` is not taken as an image, before anything reads it: it is not a
  // regular file (a FIFO, a device, a folder). Looking never blocks on one.
  static std::optional<QString> refusalOf(const QString& path);
  static std::optional<StoredImage> storeImageFile(const QString& path, const QByteArray& bytes,
                                                   const std::function<bool()>& mayStore = {});
  static std::optional<std::string> fileSHA256Hex(const QString& path);
  // The bytes of an image file (`format` as its name says, which the bytes overrule) encoded
  // again within the library's limits; nothing when they fit already or cannot be decoded.
  static std::optional<QByteArray> downsampledImageData(const QByteArray& file,
                                                        const QByteArray& format);

  // --- Organisation edits --------------------------------------------------------------------
  void renameSticker(const Uuid& id, const QString& name, UndoManager* undoManager);
  void renameCutLayer(const Uuid& stickerID, const Uuid& layerID, const QString& name,
                      UndoManager* undoManager);
  void renameGroup(const Uuid& id, const QString& name, UndoManager* undoManager);
  void moveSticker(const Uuid& id, const Uuid& toGroup);
  void reorderGroups(const Uuid& groupID, long long toIndex, UndoManager* undoManager);
  void restoreGroupOrder(const std::vector<Uuid>& order, UndoManager* undoManager);
  void removeSticker(const Uuid& id);
  void removeGroup(const StickerGroup& group);
  // Empties the library and forgets the library file in use, at once, and removes every image
  // file of the library on the workers: its stored copies, the copies written out of its file
  // at launch and out of packages, and the images its edits wrote. The layouts' own images and
  // the clipboard's copies stay. Ends once the files are gone.
  QCoro::Task<void> clearLibraryAndStorage();

  // --- Image edits ---------------------------------------------------------------------------
  void replaceImage(const Uuid& stickerID, std::optional<Uuid> placementID,
                    UndoManager* undoManager);
  // Cuts the subjects of the sticker's image out of their background and swaps the result in
  // whole (image and traced outline) as one undo step. One run a sticker at a time: a second
  // request while one is at work does nothing.
  QCoro::Task<void> removeBackground(Uuid stickerID, UndoManager* undoManager);
  // What a Remove Background at work is doing, for the views that show it.
  enum class BackgroundRemovalStep { cuttingOut, tracing };
  // The step of the sticker's Remove Background; none when none is at work. A run leaves when
  // it ends, done, failed or cancelled; each change is announced by backgroundRemovalsChanged.
  std::optional<BackgroundRemovalStep> backgroundRemovalStep(const Uuid& stickerID) const;
  std::vector<Uuid> stickersRemovingBackground() const;
  // What the views say a step does.
  static QString backgroundRemovalText(BackgroundRemovalStep step);
  // Stops the sticker's Remove Background at its next step: it changes nothing, leaves no undo
  // step and no file, and shows no alert.
  void cancelBackgroundRemoval(const Uuid& stickerID);
  // Frees the subject segmenter's network unless a photo is being taken, and gives its memory
  // back to the system; the next Remove Background reads it again.
  void forgetSubjectNetwork();
  QCoro::Task<void> fillBackground(Uuid stickerID, QColor color, std::optional<Uuid> layerID,
                                   UndoManager* undoManager);
  void restoreSticker(const Sticker& sticker, const QString& actionName, UndoManager* undoManager);
  static QString editedImageURL(const QString& source);
  // Whether a file of the application's data folder named so is an image an edit (Replace
  // Image, Remove Background, Fill Background) wrote there.
  static bool isEditedImageName(const QString& fileName);
  static std::optional<CutPath> resolvedCutPath(std::optional<Uuid> layerID, const Sticker& sticker,
                                                const AppState& state);
  static Size placementSizeMM(const Sticker& sticker, const AppState& state);

  // --- Tracing -------------------------------------------------------------------------------
  // Decode, foreground mask and contours of an image file with the import's constants; the
  // unit rectangle when any step yields nothing. Runs on the calling thread.
  static CutPath standardImageTrace(const QString& path);
  // The same for an image already decoded.
  static CutPath standardImageTrace(const QImage& image);
  void applyTracedPath(const CutPath& path, const QString& fileURL);
  QCoro::Task<void> retraceCutPath(QString imageURL, Sticker sticker, AppState& state);

 signals:
  void isScanningChanged();
  void isDirtyChanged();
  void externalLibraryURLChanged();
  // More of the launch load's images are in place: views showing missing images look again.
  void launchImagesWritten();
  void backgroundRemovalsChanged();

 private:
  friend class ScanCount;
  struct LaunchImages;

  void raiseScanCount();
  void lowerScanCount();
  void setIsScanning(bool value);
  void showError(const QString& message);
  // A sticker package's sticker, or nothing, after a line in the log, when it cannot be read;
  // `changing` when another program kept writing it all the while it was read again.
  struct PackagedSticker {
    std::optional<Sticker> sticker;
    bool changing = false;
  };
  // Reads the package again while it changes (a download, a sync tool writing it), waiting a
  // little before each try: only on a worker.
  static PackagedSticker readStickerPackage(const QString& path);
  // Runs `read`, a read of the user's package files, where a read that stalls holds nobody and
  // the process does not wait for it as it ends: nothing that follows may rely on it landing.
  template <class Read>
  QCoro::Task<std::invoke_result_t<Read>> readUserPackages(Read read) {
    return runInBackground(packageReadPool(),
                           [begins = packageReadBegins, read = std::move(read)]() mutable {
                             if (begins) begins(QString());
                             return read();
                           });
  }
  // Tells the user that the packages at `paths` kept changing as they were read, so nothing of
  // them was added.
  void tellChangedWhileRead(const QStringList& paths);
  // Load Library… replaces the library in use, its stickers and their placements gone for
  // good: a library that holds stickers is replaced by the file at `path` only once the user
  // says so.
  bool mayReplaceLibrary(const QString& path);
  // saveExternalLibrary's write, with `state_` and the file there, waiting as told; the reason
  // it failed. A file another program put there since it was read or written here, also while
  // the library was being written, is moved aside and the user told.
  std::optional<QString> writeExternalLibrary(Waiting waiting);
  // The same with nobody waiting (the rewrite without stray bytes): a failure is shown.
  QCoro::Task<void> rewriteExternalLibrary();
  // The quit's save: `write` again while the library changed during the last write; the
  // reason it failed, or nothing.
  std::optional<QString> saveAsItStands(const std::function<std::optional<QString>()>& write);
  // Tells the user that the library `file`, changed by another program, was kept as
  // `keptAs`, and whether the library was then `saved` in its place.
  void tellKeptAside(const QString& file, const QString& keptAs, bool saved);
  // The write of saveAutoLibrary and saveUnsavedLibrary; the reason it failed, or nothing.
  std::optional<QString> writeAutoLibrary(AppState& state, Waiting waiting);
  // Stickers of a library file that could not be read: the user hears how many, as a save
  // writes the library without them.
  void reportSkippedStickers(std::size_t count, const QString& path);
  // Bytes after the end of a library file that were left out of the library: the user hears
  // how many, where the whole file was kept, and that a save writes the library without them;
  // or, where nothing could be kept, is asked whether a save may (saved without them if so).
  // Nothing more of a file whose copy an earlier start kept and told of.
  void reportStrayBytes(const LibraryStrayBytes& stray);
  // Nothing saves the library over `stray`'s file, the `automatic` one or the user's own,
  // until the user agrees that its bytes after the library are left out.
  void holdForStrayBytes(const LibraryStrayBytes& stray, bool automatic);
  // Asks the user about the held file; whether they agreed, which lets the file go.
  bool agreesToLeaveStrayBytesOut();
  // The held file is let go: saves write the library to it without the bytes after it.
  void leaveStrayBytesOut();
  // The held file's stray bytes when it is the file in use, the automatic one or the user's own.
  const LibraryStrayBytes* heldFileInUse() const;
  // The library file in use holds bytes after the library, left out when it was read: it is
  // saved without them once, the user's own file as the automatic one, so the user hears of
  // them this once. Both wait for the launch copies; the user's own file is left for the
  // user to save when it holds unsaved changes of theirs by then (that save leaves the bytes
  // out).
  void saveWithoutStrayBytes();
  // A library file that could not be read is kept aside instead of being overwritten.
  void setAsideUnreadableLibrary(const QString& path, const QString& reason);
  // A library file read at launch: the file as it was read, and whether bytes after the
  // library were left out, which only a save removes from the file.
  struct LaunchRead {
    std::optional<FileFingerprint> asRead;
    bool leftStrayBytes = false;
  };
  // A library file's index, read on the loading worker, and its groups put in the library.
  // Throws what LibraryIndex::read throws.
  QCoro::Task<LaunchRead> loadLaunchIndex(QString path, std::optional<std::string> name);
  void putLaunchGroups(std::vector<StickerGroup> groups);
  QCoro::Task<void> writeLaunchImages();
  // The copies that could not be written (on a full disk) are tried again every little while
  // until they are all in place.
  void retryLaunchImagesLater(std::shared_ptr<LaunchImages> images);
  QCoro::Task<void> retryLaunchImages(std::shared_ptr<LaunchImages> images);
  // Writes what is left of the launch images before anything reads all the library's files to
  // copy their bytes, on the library file's thread, waiting as told. Gives the refusal of the
  // save when some still cannot be written.
  std::optional<QString> finishLaunchImages(Waiting waiting);
  // The same as a write's first step on that thread; nothing when the copies are all written.
  LibraryFile::Ready launchImagesFirst() const;
  // Their writing, on the calling thread, with another try for those of `stickers` that failed
  // before; the refusal of the save when some cannot be written.
  static std::optional<QString> writeLaunchImagesLeft(LaunchImages& images,
                                                      const std::vector<Sticker>& stickers);
  // The write of beginSaveWithoutQuestions, begun; nothing when there is nothing to write.
  SaveEnd beginEndingWrite();
  // The same for the images of a few stickers, before something reads their files, on the
  // calling thread; gives those that could not be written.
  LibraryIndex::Shortfall writeLaunchImagesOf(const std::vector<Sticker>& stickers) const;
  // The same on the library file's thread, for the window's own work: a slow disk takes a
  // second or more over each copy. Ends at once when the launch copies are all written.
  QCoro::Task<LibraryIndex::Shortfall> awaitLaunchImagesOf(std::vector<Sticker> stickers);
  // The copies of stickers just placed on the sheet, ahead of the batches; the views look again
  // once they are written.
  QCoro::Task<void> writePlacedLaunchImages(std::vector<Sticker> stickers);
  // A sticker placed ahead of its copy was sized as one whose image cannot be read, a square
  // inch with the photo cropped to it: once the copy has landed, the placement takes the size
  // the image gives (see AppState::sizePlacingFromImage).
  QCoro::Task<void> sizePlacingOnceItsImageLands(Uuid placementID);
  // Every sticker of the library as it is now.
  std::vector<Sticker> libraryStickers() const;
  // The launch copies still being written, for a worker to write those it needs; null when
  // they are all written.
  std::shared_ptr<const LibraryIndex> launchIndex() const;
  // The launch copies are all written: lets saves through again and asks for those due.
  void launchImagesDone();
  // The library read at launch is gone (cleared): its copies still to write are of nothing.
  void dropLaunchImages();
  // Whether new cut layers are perforation cuts ("defaultPerfCut").
  bool newLayersPerfCut() const;
  // One file of an import and the name of the group it joins.
  struct ImportedFile {
    QString path;
    std::string group;
  };
  // Stores and traces the files of an import on every core. Each sticker joins its group
  // once it and the files before it are stored, so the library fills up while the import
  // runs and ends up in the order of the files; its outline follows when it is traced.
  // Sticker packages among the files join in their turn.
  QCoro::Task<void> importInFileOrder(std::vector<ImportedFile> files,
                                      std::optional<Uuid> targetGroupID, AppState& state,
                                      std::shared_ptr<SourceReads> source = nullptr);
  QCoro::Task<void> runImport(std::function<QCoro::Task<void>(AppState&)> import);
  void removeStickerIDsFromDocument(AppState& state, const std::set<Uuid>& ids);
  // Drops every cached thumbnail before a sticker is pointed at a new image file.
  void emptyThumbnailCache();
  // The run `run` of the sticker's Remove Background moves on to `step`, or leaves the list
  // (none).
  void setBackgroundRemovalStep(const Uuid& stickerID, std::uint64_t run,
                                std::optional<BackgroundRemovalStep> step);
  // Reads the segmenter's network on a worker when the selection shows a photo sticker.
  void prepareSubjectNetworkForSelection();
  // The undo and redo of Fill Background: the sticker and the placement sizes together.
  void restoreStickerAndPlacements(const Sticker& sticker, std::vector<Placement> placements,
                                   UndoManager* undoManager);

  bool isScanning_ = false;
  bool isDirty_ = false;
  std::optional<QString> externalLibraryURL_;
  // The external library file is to be saved without its stray bytes once the launch copies
  // are all written.
  bool externalStrayBytesDue_ = false;
  QPointer<AppState> state_;
  int activeScanCount_ = 0;
  bool launchLoadExpected_ = false;
  ImportProgress importProgress_;
  CountedWork droppedImports_;
  // The gates into the library of the photos and packages dropped on the sheet.
  ImportStoreGates droppedGates_;
  // Remove Background and Fill Background runs, each writing an image the library lists once
  // it lands.
  CountedWork imageEdits_;
  // Reads its network on the first Remove Background and keeps it for the next, until none
  // has run for a while.
  std::shared_ptr<SubjectSegmenter> subjectSegmenter_;
  QTimer segmenterIdle_;
  // The read of the network ahead of a Remove Background. Watched by the manager itself, not
  // awaited by a coroutine: a read the application ends before leaves nothing waiting behind.
  QFutureWatcher<void> subjectNetworkRead_;
  struct BackgroundRemoval {
    std::uint64_t run;
    BackgroundRemovalStep step;
    CancelToken cancel;
  };
  // Each cancelled when the manager goes too: the work still running on workers stops.
  std::map<Uuid, BackgroundRemoval> backgroundRemovals_;
  std::uint64_t lastBackgroundRemoval_ = 0;
  QMetaObject::Connection selectionWatch_;
  QMetaObject::Connection librarySelectionWatch_;
  // Set when the automatic library file could not be read nor set aside: saving would
  // destroy the only copy, so nothing overwrites it during this run.
  bool autoLibraryLocked_ = false;
  // The library file whose bytes after the library were kept nowhere: not saved over until the
  // user agrees to lose them.
  struct HeldForStrayBytes {
    LibraryStrayBytes stray;
    bool automatic = false;
  };
  std::optional<HeldForStrayBytes> heldForStrayBytes_;
  // Made before the saver, which writes through it, and let go after it.
  LibraryFile libraryFile_;
  LibraryAutoSaver autoSaver_;
  WorkerPool loader_{QStringLiteral("Library loading"), WorkerPool::Weight::background};
  // The launch load's images still being written.
  std::shared_ptr<LaunchImages> launchImages_;
  // Cancelled when the process is ending.
  CancelToken ending_;
};

}  // namespace glimra
