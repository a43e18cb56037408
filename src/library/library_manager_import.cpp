// Imports of image files, folders and drops, and the one way new stickers join a group.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <map>

#include "library/import_lanes.h"
#include "library/known_stickers.h"
#include "library/library_file_reader.h"
#include "library/library_manager.h"
#include "library/scan_count.h"
#include "platform/app_pools.h"
#include "platform/dialog_wait.h"
#include "platform/dialogs.h"
#include "platform/file_name_order.h"
#include "platform/line_logger.h"
#include "platform/source_reads.h"
#include "platform/worker_pool.h"
#include "state/app_state.h"
#include "state/delayed_busy_cursor.h"

namespace glimra {
namespace {

const QStringList& folderScanSuffixes() {
  static const QStringList suffixes{"png",  "jpg", "jpeg", "heic", "webp",
                                    "tiff", "bmp", "svg",  "glim"};
  return suffixes;
}

QString suffixOf(const QString& path) {
  return QFileInfo(path).suffix().toLower();
}

QString standardized(const QString& path) {
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool sameSourceFile(const Sticker& candidate, const Sticker& known) {
  if (!candidate.sourceFileName || candidate.sourceFileName->empty()) return false;
  if (!candidate.sourceFileHash || candidate.sourceFileHash->empty()) return false;
  return known.sourceFileName == candidate.sourceFileName &&
         known.sourceFileHash == candidate.sourceFileHash;
}

bool isSameSticker(const Sticker& candidate, const Sticker& known) {
  return candidate.id == known.id || sameSourceFile(candidate, known);
}

}  // namespace

// --- The import task -------------------------------------------------------------------------

QCoro::Task<void> LibraryManager::runImport(std::function<QCoro::Task<void>(AppState&)> import) {
  if (!state_) co_return;
  QPointer<LibraryManager> self(this);
  std::optional<ScanCount> scan(std::in_place, this);
  // Stopped, the import is no longer shown as under way: a file it still reads (from a share
  // that stopped answering) may never land, and nothing it brings then is kept.
  const QMetaObject::Connection stopped =
      connect(&importProgress_, &ImportProgress::cancelled, this, [&scan] { scan.reset(); });
  const auto stopWatching = qScopeGuard([stopped] { QObject::disconnect(stopped); });
  co_await import(*state_);
  if (self) setIsDirty(true);
}

void LibraryManager::addFolder() {
  if (!state_ || state_->dialogs() == nullptr) return;
  OpenPanel panel;
  panel.title = state_->sheetSupportsCut() ? QStringLiteral("Choose a folder of sticker images")
                                           : QStringLiteral("Choose a folder of images");
  panel.chooseFolders = true;
  const QStringList chosen = state_->dialogs()->chooseFilesToOpen(panel);
  if (chosen.isEmpty() || chosen.front().isEmpty() || !state_) return;
  const QString folder = chosen.front();

  const QStringList files = scanFolderForImages(folder);
  if (static_cast<std::size_t>(files.size()) > kLargeImportFileCount) {
    qint64 totalBytes = 0;
    for (const QString& file : files) totalBytes += std::max<qint64>(QFileInfo(file).size(), 0);
    const QLocale locale;
    Alert alert;
    alert.message = QStringLiteral("Large Import");
    alert.informativeText =
        QStringLiteral(
            "This folder contains %1 image files (%2). Importing this many files may take a long "
            "time "
            "and use significant disk space. Consider importing a sub-folder instead.")
            .arg(locale.toString(static_cast<qlonglong>(files.size())),
                 locale.formattedDataSize(totalBytes, 1, QLocale::DataSizeSIFormat));
    alert.buttons = {QStringLiteral("Import Anyway"), QStringLiteral("Cancel")};
    if (state_->dialogs()->runAlert(alert).button != 0) return;
  }
  runImport([this, folder](AppState& state) { return importFolder(folder, state); });
}

void LibraryManager::addFiles() {
  if (!state_ || state_->dialogs() == nullptr) return;
  OpenPanel panel;
  panel.title = state_->sheetSupportsCut() ? QStringLiteral("Choose sticker images to import")
                                           : QStringLiteral("Choose images to import");
  panel.allowedSuffixes = {"png", "jpg", "jpeg", "heic", "webp",   "tiff",
                           "tif", "bmp", "svg",  "glim", "glimlib"};
  panel.allowsMultiple = true;
  const QStringList chosen = state_->dialogs()->chooseFilesToOpen(panel);
  if (chosen.isEmpty() || !state_) return;
  runImport([this, chosen](AppState& state) { return importFiles(chosen, std::nullopt, state); });
}

QCoro::Task<void> LibraryManager::importDroppedFiles(QStringList paths,
                                                     std::optional<Uuid> targetGroupID,
                                                     std::shared_ptr<SourceReads> source) {
  return runImport([this, paths, targetGroupID, source](AppState& state) {
    return importFiles(paths, targetGroupID, state, source);
  });
}

// --- Scanning folders ------------------------------------------------------------------------

QStringList LibraryManager::scanFolderForImages(const QString& folder) {
  QStringList found;
  // Hidden files and folders are skipped, and links are not followed, so a link back up
  // the tree cannot make the walk endless.
  QDirIterator walk(folder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (walk.hasNext()) {
    const QString path = walk.next();
    const QFileInfo info = walk.fileInfo();
    if (!info.isFile() || !folderScanSuffixes().contains(info.suffix().toLower())) continue;
    found.push_back(path);
  }
  std::stable_sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
    return QFileInfo(a).fileName() < QFileInfo(b).fileName();
  });
  return found;
}

std::map<QString, QStringList> LibraryManager::groupFilesByFolder(const QStringList& files) {
  std::map<QString, QStringList> groups;
  for (const QString& file : files)
    groups[standardized(QFileInfo(file).absolutePath())].push_back(file);
  return groups;
}

std::vector<LibraryManager::FolderGroup> LibraryManager::scanFolderGroups(const QString& folder) {
  const QString root = standardized(folder);
  const QString rootName = QFileInfo(root).fileName();
  const FileNameOrder order;
  std::vector<FolderGroup> groups;
  for (auto& [parent, files] : groupFilesByFolder(scanFolderForImages(folder))) {
    QString name;
    if (parent == root) {
      name = rootName;
    } else if (parent.startsWith(root + QLatin1Char('/'))) {
      name = parent.mid(root.size() + 1);
      if (name.isEmpty()) name = rootName;
    } else {
      name = QFileInfo(parent).fileName();
    }
    std::stable_sort(files.begin(), files.end(), [&](const QString& a, const QString& b) {
      return order(QFileInfo(a).fileName(), QFileInfo(b).fileName());
    });
    groups.push_back(FolderGroup{name, files});
  }
  std::stable_sort(groups.begin(), groups.end(), [&](const FolderGroup& a, const FolderGroup& b) {
    return order(a.name, b.name);
  });
  return groups;
}

// --- Importing -------------------------------------------------------------------------------

QCoro::Task<void> LibraryManager::importFolder(QString folder, AppState& state) {
  std::vector<ImportedFile> files;
  for (const FolderGroup& group : scanFolderGroups(folder)) {
    for (const QString& file : group.files)
      files.push_back(ImportedFile{file, group.name.toStdString()});
  }
  co_await importInFileOrder(std::move(files), std::nullopt, state);
}

QCoro::Task<void> LibraryManager::importFiles(QStringList paths, std::optional<Uuid> targetGroupID,
                                              AppState& state,
                                              std::shared_ptr<SourceReads> source) {
  QStringList stickerPackages;
  QStringList libraryPackages;
  QStringList images;
  for (const QString& path : paths) {
    const QString suffix = suffixOf(path);
    if (suffix == QLatin1String("glim")) {
      stickerPackages.push_back(path);
    } else if (suffix == QLatin1String("glimlib")) {
      libraryPackages.push_back(path);
    } else {
      images.push_back(path);
    }
  }
  const auto skip = [](const QString& path, const std::exception& error) {
    logLine(std::string("[Library] Skipped ") + path.toStdString() + ": " + error.what());
  };
  const QPointer<LibraryManager> self(this);
  const QPointer<AppState> guard(&state);
  // Told once the import is over: an alert before then would hold the rest of it up.
  QStringList changing;
  // In the order of the files, whichever lane found them.
  std::map<qsizetype, QString> refusals;
  if (!stickerPackages.isEmpty()) {
    // Read on a worker, where a package still being written is waited for, and where a read
    // that stalls holds nobody.
    const std::vector<PackagedSticker> packages = co_await readUserPackages([stickerPackages] {
      std::vector<PackagedSticker> read;
      for (const QString& path : stickerPackages) read.push_back(readStickerPackage(path));
      return read;
    });
    if (!self || !guard) co_return;
    for (qsizetype index = 0; index < stickerPackages.size(); ++index) {
      const PackagedSticker& package = packages[static_cast<std::size_t>(index)];
      if (package.changing) changing << stickerPackages[index];
      if (package.sticker) {
        addStickers({*package.sticker}, std::string(kImportedFilesGroupName), targetGroupID,
                    *guard);
      }
    }
  }
  if (!libraryPackages.isEmpty()) {
    // A library file is read on the worker: it may take seconds, and more while a sync tool
    // rewrites it.
    const ScanCount reading(this);
    for (const QString& path : libraryPackages) {
      std::optional<GlimLibraryPackage> package;
      try {
        package =
            co_await readUserPackages([path] { return LibraryFileReader::read(path).package; });
      } catch (const std::exception& error) {
        skip(path, error);
      }
      if (!self || !guard) co_return;
      if (!package) continue;
      try {
        importPackageStickers(*package, QFileInfo(path).completeBaseName().toStdString(), *guard);
      } catch (const std::exception& error) {
        skip(path, error);
      }
    }
  }
  std::vector<ImportedFile> files;
  for (const QString& image : images)
    files.push_back(ImportedFile{image, std::string(kImportedFilesGroupName)});
  co_await importInFileOrder(std::move(files), targetGroupID, state, std::move(source));
  if (self) tellChangedWhileRead(changing);
}

QCoro::Task<void> LibraryManager::importInFileOrder(std::vector<ImportedFile> files,
                                                    std::optional<Uuid> targetGroupID,
                                                    AppState& state,
                                                    std::shared_ptr<SourceReads> source) {
  if (files.empty()) co_return;
  QPointer<LibraryManager> self(this);
  QPointer<AppState> guard(&state);
  ImportProgress::Share share(importProgress_, static_cast<qsizetype>(files.size()));
  // Held from the first sticker that waits for its outline to the end of the import.
  std::optional<ScanCount> tracing;

  // Image files go to the lanes; sticker packages are read on the loading worker meanwhile.
  QStringList images;
  std::vector<std::size_t> fileOfImage;
  std::vector<std::size_t> packages;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (suffixOf(files[i].path) == QLatin1String("glim")) {
      packages.push_back(i);
      continue;
    }
    images.push_back(files[i].path);
    fileOfImage.push_back(i);
  }
  // A file whose read stopped answering waits apart: the files after it join without it, and
  // it joins once it is read at last.
  enum class Step { storing, waitingForRead, stored, tracing, finished };
  struct FileState {
    Step step = Step::storing;
    std::optional<Sticker> sticker;
    std::optional<CutPath> traced;
  };
  std::vector<FileState> steps(files.size());
  // Told once the import is over: an alert before then would hold the rest of it up.
  QStringList changing;
  // In the order of the files, whichever lane found them.
  std::map<qsizetype, QString> refusals;

  const auto applyTrace = [&](FileState& file) {
    if (self) applyTracedPath(*file.traced, QString::fromStdString(*file.sticker->fileURL));
    file.step = Step::finished;
    share.fileDone();
  };
  const auto join = [&](std::size_t index) {
    FileState& file = steps[index];
    file.step = Step::finished;
    const bool image = suffixOf(files[index].path) != QLatin1String("glim");
    // A file left unread or unstored once the import was cancelled did not fail.
    if (!file.sticker && share.cancelled()) return;
    if (!file.sticker) {
      if (image)
        logLine(std::string("[Library] Could not import ") + files[index].path.toStdString());
      share.fileFailed();
      return;
    }
    if (!self || !guard || share.cancelled()) {
      // Stored after the import was cancelled: it was never shown, so it is not kept.
      if (image) QFile::remove(QString::fromStdString(*file.sticker->fileURL));
      return;
    }
    addStickers({*file.sticker}, files[index].group, targetGroupID, *guard);
    const bool added = guard->sticker(file.sticker->id) != nullptr;
    if (!image || !added || !ImportLanes::needsTrace(*file.sticker)) {
      share.fileDone();
      return;
    }
    if (!tracing) tracing.emplace(this);
    file.step = Step::tracing;
    if (file.traced) applyTrace(file);
  };
  std::size_t nextToJoin = 0;
  const auto joinWhatIsReady = [&] {
    for (; nextToJoin < steps.size(); ++nextToJoin) {
      const Step step = steps[nextToJoin].step;
      if (step == Step::storing) return;
      if (step == Step::stored) join(nextToJoin);
    }
  };
  // A file passed over while it waited for its read joins as soon as it is stored.
  const auto joinStored = [&](std::size_t index) {
    if (index < nextToJoin) join(index);
    joinWhatIsReady();
  };
  // A stopped import keeps nothing it had not joined: the files stored and waiting for their
  // turn behind one still being read go at once, not when that read ends, which may be never.
  const auto dropWaiting = [&] {
    if (!share.cancelled()) return;
    // Nor is it shown tracing while it waits for reads that may never answer.
    tracing.reset();
    for (std::size_t index = nextToJoin; index < steps.size(); ++index) {
      if (steps[index].step == Step::stored) join(index);
    }
  };
  const QMetaObject::Connection stopping =
      connect(&importProgress_, &ImportProgress::changed, this, dropWaiting);
  const auto stopWatching = qScopeGuard([stopping] { QObject::disconnect(stopping); });

  // Each package joins in its turn once it is read; one the import no longer wants is not read.
  const auto readInTurn = [&]() -> QCoro::Task<void> {
    for (const std::size_t index : packages) {
      if (self && guard && !share.cancelled()) {
        // A read of the user's file, which nobody waits for: the import stopped meanwhile
        // drops what it brings.
        const PackagedSticker package = co_await readUserPackages(
            [path = files[index].path] { return readStickerPackage(path); });
        if (!self) co_return;
        if (package.changing) changing << files[index].path;
        steps[index].sticker = package.sticker;
      }
      steps[index].step = Step::stored;
      joinStored(index);
      dropWaiting();
    }
  };
  QCoro::Task<void> packagesRead = readInTurn();
  ImportLanes lanes(
      images, newLayersPerfCut(),
      ImportLanes::Handlers{[&](qsizetype image, std::optional<Sticker> sticker) {
                              FileState& file = steps[fileOfImage[image]];
                              file.sticker = std::move(sticker);
                              file.step = Step::stored;
                              joinStored(fileOfImage[image]);
                              dropWaiting();
                            },
                            [&](qsizetype image, CutPath path) {
                              FileState& file = steps[fileOfImage[image]];
                              file.traced = std::move(path);
                              if (file.step == Step::tracing) applyTrace(file);
                            },
                            [&] { return !self || !guard || share.cancelled(); },
                            [&](qsizetype image, const QString& why) { refusals[image] = why; },
                            importReadBegins,
                            [&](qsizetype image, bool waiting) {
                              const std::size_t index = fileOfImage[image];
                              FileState& file = steps[index];
                              if (waiting) {
                                share.waitingFor(files[index].path);
                                if (file.step == Step::storing) file.step = Step::waitingForRead;
                                joinWhatIsReady();
                                return;
                              }
                              share.answered(files[index].path);
                              if (file.step == Step::waitingForRead) file.step = Step::storing;
                            }},
      share.gate(), source ? std::move(source) : SourceReads::make(state.clock()));
  co_await lanes.run();
  co_await std::move(packagesRead);
  if (!self) co_return;
  tellChangedWhileRead(changing);
  // Said once the import is over, as an alert before then would hold the rest of it up: the
  // user chose these as photos, and one refused would otherwise just be missing.
  if (!refusals.empty()) {
    QStringList lines;
    for (const auto& [image, why] : refusals) lines << why;
    showError(lines.join(u'\n'));
  }
}

namespace {

// What the quit waits for in the library: what the imports and drops write into it (never their
// reads of the user's files) and the image edits that write a new image. Each ends on an event of
// the main thread; the box looks again every tenth of a second.
class LibraryWorkWait final : public DialogWait {
 public:
  LibraryWorkWait(const ImportProgress& imports, const ImportStoreGates& drops,
                  const CountedWork& edits)
      : imports_(imports), drops_(drops), edits_(edits) {
    connect(&look_, &QTimer::timeout, this, &DialogWait::changed);
    look_.start(100);
  }

  QString message() const override {
    return QStringLiteral("Glimra quits once the work under way in the library is done.");
  }
  QString informativeText() const override {
    QStringList underWay;
    // The imports write nothing further while the quit waits; what they are writing into the
    // library ends it.
    if (stores() > 0) underWay << QStringLiteral("Imported images are being stored");
    if (const int edits = edits_.underWay(); edits > 0) {
      underWay << (edits == 1 ? QStringLiteral("1 image is still being edited")
                              : QStringLiteral("%1 images are still being edited").arg(edits));
    }
    return underWay.join(QStringLiteral("; ")) +
           QStringLiteral(". Cancel goes back to Glimra without quitting.");
  }
  bool isDone() const override { return stores() == 0 && edits_.underWay() == 0; }

 private:
  int stores() const { return imports_.storesUnderWay() + drops_.underWay(); }

  const ImportProgress& imports_;
  const ImportStoreGates& drops_;
  const CountedWork& edits_;
  QTimer look_;
};

}  // namespace

LibraryManager::StoresHeld::StoresHeld(LibraryManager& manager) : manager_(&manager) {
  manager.importProgress_.gates().holdStores();
  manager.droppedGates_.holdStores();
}

LibraryManager::StoresHeld::~StoresHeld() {
  if (!manager_) return;
  manager_->importProgress_.gates().letStoresGo();
  manager_->droppedGates_.letStoresGo();
}

bool LibraryManager::waitForLibraryWork() {
  LibraryWorkWait wait(importProgress_, droppedGates_, imageEdits_);
  if (wait.isDone()) return true;
  Dialogs* const dialogs = state_ ? state_->dialogs() : nullptr;
  if (dialogs != nullptr) return dialogs->waitFor(wait);
  // Without dialogs (nothing installed them yet) there is nobody to show a wait to.
  const QPointer<LibraryManager> self(this);
  const DelayedBusyCursor busy;
  while (self && !wait.isDone()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return true;
}

void LibraryManager::endImports() {
  importProgress_.cancel();
  // A photo or package dropped on the sheet is the document's: a Save waited for it, and a
  // "Don't Save" (or another document) gave it up. What it may still read for ever (a share or
  // a phone that stopped answering) is not waited for, and it stores nothing further.
  droppedImports_.stop();
  droppedGates_.close();
}

QCoro::Task<std::optional<Sticker>> LibraryManager::importDroppedImage(
    QString path, AppState& state, std::shared_ptr<SourceReads> source) {
  QPointer<LibraryManager> self(this);
  QPointer<AppState> guard(&state);
  const CountedWork::Ticket counted = droppedImports_.begin();
  std::optional<Sticker> made;
  // The library's own sticker for the same file, when it already holds one.
  std::optional<Sticker> known;
  std::optional<QString> refusal;
  // The file is stored and traced on the workers like any import, so a large photo dropped
  // on the sheet never holds up the window; only the library changes happen here.
  ImportLanes lanes(
      {path}, newLayersPerfCut(),
      ImportLanes::Handlers{
          [&](qsizetype, std::optional<Sticker> sticker) {
            made = std::move(sticker);
            if (!made || !self || !guard) return;
            const StickerLibrary& library = guard->library();
            const auto found = library.findSticker(
                [&made](const Sticker& candidate) { return isSameSticker(*made, candidate); });
            if (!found) {
              addStickers({*made}, std::string(kImportedFilesGroupName), std::nullopt, *guard);
              return;
            }
            known = library.stickerAt(*found);
            QFile::remove(QString::fromStdString(*made->fileURL));
          },
          [&](qsizetype, CutPath traced) {
            if (!self || known) return;
            applyTracedPath(traced, QString::fromStdString(*made->fileURL));
          },
          [&] { return !self || !guard || counted.stopped(); },
          [&](qsizetype, const QString& why) { refusal = why; }, importReadBegins},
      droppedGates_.open(), source ? std::move(source) : SourceReads::make(state.clock()));
  co_await lanes.run();
  // Told, not passed over as a file of another kind: the user dropped it for a photo.
  if (refusal && self && guard && !counted.stopped()) showError(*refusal);
  if (known || !made) co_return known;
  if (!self || !guard) co_return made;
  setIsDirty(true);
  if (const Sticker* placed = guard->sticker(made->id)) co_return *placed;
  co_return made;
}

// --- Joining a group -------------------------------------------------------------------------

Sticker LibraryManager::uniqueStickerName(Sticker sticker, const KnownStickers& library,
                                          const KnownStickers& accepted) {
  const auto inUse = [&](const std::string& name) {
    return library.hasName(name) || accepted.hasName(name);
  };
  if (inUse(sticker.name) || library.holdsOtherVersionOf(sticker)) {
    for (long long number = 2;; ++number) {
      const std::string candidate = sticker.name + " " + std::to_string(number);
      if (!inUse(candidate)) {
        sticker.name = candidate;
        break;
      }
    }
  }
  return sticker;
}

void LibraryManager::addStickers(const std::vector<Sticker>& stickers, const std::string& groupName,
                                 std::optional<Uuid> targetGroupID, AppState& state) {
  addGroups({{groupName, stickers}}, targetGroupID, state);
}

namespace {

// Puts `stickers` at the end of the group `targetGroupID` names, else of the first group named
// `groupName`, else of a new group of that name at the end.
void placeInGroup(std::vector<StickerGroup>& groups, std::vector<Sticker> stickers,
                  const std::string& groupName, const std::optional<Uuid>& targetGroupID) {
  auto target = groups.end();
  if (targetGroupID) {
    target = std::find_if(groups.begin(), groups.end(),
                          [&](const StickerGroup& group) { return group.id == *targetGroupID; });
  }
  if (target == groups.end()) {
    target = std::find_if(groups.begin(), groups.end(),
                          [&](const StickerGroup& group) { return group.name == groupName; });
  }
  if (target == groups.end()) {
    groups.push_back(
        StickerGroup{Uuid::random(), groupName, StickerGroup::Kind::local, std::move(stickers)});
    return;
  }
  target->stickers.insert(target->stickers.end(), std::make_move_iterator(stickers.begin()),
                          std::make_move_iterator(stickers.end()));
}

}  // namespace

void LibraryManager::addGroups(const std::vector<GroupToAdd>& groups,
                               std::optional<Uuid> targetGroupID, AppState& state) {
  // Checked against one index of what the library holds, which each group's stickers join.
  KnownStickers inLibrary(state.library());
  const QString assets = standardized(libraryAssetsDirectory()) + QLatin1Char('/');
  std::vector<std::vector<Sticker>> accepted;
  bool any = false;
  for (const GroupToAdd& group : groups) {
    std::vector<Sticker>& kept = accepted.emplace_back();
    KnownStickers acceptedSoFar;
    for (const Sticker& sticker : group.stickers) {
      if (inLibrary.holds(sticker) || acceptedSoFar.holds(sticker)) {
        // Only the library's own copy is removed; the files of materialised packages belong
        // to the sticker-packages folder, which other stickers may share.
        if (sticker.fileURL &&
            standardized(QString::fromStdString(*sticker.fileURL)).startsWith(assets)) {
          QFile::remove(QString::fromStdString(*sticker.fileURL));
        }
        continue;
      }
      kept.push_back(uniqueStickerName(sticker, inLibrary, acceptedSoFar));
      acceptedSoFar.add(kept.back());
    }
    inLibrary.add(acceptedSoFar);
    any = any || !kept.empty();
  }
  if (!any) return;
  state.updateLibrary([&](std::vector<StickerGroup>& library) {
    for (std::size_t index = 0; index < groups.size(); ++index) {
      if (accepted[index].empty()) continue;
      placeInGroup(library, std::move(accepted[index]), groups[index].name, targetGroupID);
    }
  });
}

}  // namespace glimra
