// Imports of image files, folders and drops, and the one way new stickers join a group.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

#include "geometry/auto_tracer.h"
#include "library/library_file_reader.h"
#include "library/library_manager.h"
#include "library/scan_count.h"
#include "library/store_ahead.h"
#include "library/trace_ahead.h"
#include "platform/dialogs.h"
#include "platform/file_name_order.h"
#include "platform/line_logger.h"
#include "state/app_state.h"

namespace glimra {
namespace {

const std::string kImportedFiles = "Imported Files";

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

// The next image of an import as a stored sticker, its file queued for tracing and, for a
// raster image, its trace started ahead; nothing when the file could not be stored. The
// caller checks what it holds still exists when this returns.
QCoro::Task<std::optional<Sticker>> nextImportedSticker(StoreAhead& store, TraceAhead& ahead,
                                                        QStringList& toTrace) {
  auto sticker = co_await store.next();
  if (!sticker) co_return std::nullopt;
  const QString stored = QString::fromStdString(*sticker->fileURL);
  toTrace.push_back(stored);
  if (suffixOf(stored) != QLatin1String("svg")) co_await ahead.start(stored);
  co_return sticker;
}

}  // namespace

// --- The import task -------------------------------------------------------------------------

QCoro::Task<void> LibraryManager::runImport(std::function<QCoro::Task<void>(AppState&)> import) {
  if (!state_) co_return;
  QPointer<LibraryManager> self(this);
  const ScanCount scan(this);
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
                                                     std::optional<Uuid> targetGroupID) {
  return runImport([this, paths, targetGroupID](AppState& state) {
    return importFiles(paths, targetGroupID, state);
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
  const std::vector<FolderGroup> groups = scanFolderGroups(folder);
  const bool anyFile = std::any_of(groups.begin(), groups.end(),
                                   [](const FolderGroup& group) { return !group.files.isEmpty(); });
  if (!anyFile) co_return;

  QPointer<LibraryManager> self(this);
  QPointer<AppState> guard(&state);
  QStringList images;
  for (const FolderGroup& group : groups) {
    for (const QString& file : group.files) {
      if (suffixOf(file) != QLatin1String("glim")) images.push_back(file);
    }
  }
  StoreAhead store(images, newLayersPerfCut());
  TraceAhead ahead;
  QStringList toTrace;
  for (const FolderGroup& group : groups) {
    std::vector<Sticker> stickers;
    for (const QString& file : group.files) {
      if (suffixOf(file) == QLatin1String("glim")) {
        try {
          stickers.push_back(GlimPackage::read(file).sticker.materializeSticker());
        } catch (const std::exception& error) {
          logLine(std::string("[Library] Skipped ") + file.toStdString() + ": " + error.what());
        }
        continue;
      }
      auto sticker = co_await nextImportedSticker(store, ahead, toTrace);
      if (!self || !guard) co_return;
      if (sticker) stickers.push_back(std::move(*sticker));
    }
    addStickers(stickers, group.name.toStdString(), std::nullopt, *guard);
  }
  co_await traceImportedImages(toTrace, ahead);
}

QCoro::Task<void> LibraryManager::importFiles(QStringList paths, std::optional<Uuid> targetGroupID,
                                              AppState& state) {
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
  for (const QString& path : stickerPackages) {
    try {
      addStickers({GlimPackage::read(path).sticker.materializeSticker()}, kImportedFiles,
                  targetGroupID, state);
    } catch (const std::exception& error) {
      logLine(std::string("[Library] Skipped ") + path.toStdString() + ": " + error.what());
    }
  }
  for (const QString& path : libraryPackages) {
    try {
      importPackageStickers(LibraryFileReader::read(path).package,
                            QFileInfo(path).completeBaseName().toStdString(), state);
    } catch (const std::exception& error) {
      logLine(std::string("[Library] Skipped ") + path.toStdString() + ": " + error.what());
    }
  }
  QPointer<LibraryManager> self(this);
  QPointer<AppState> guard(&state);
  StoreAhead store(images, newLayersPerfCut());
  TraceAhead ahead;
  std::vector<Sticker> stickers;
  QStringList toTrace;
  for (qsizetype i = 0; i < images.size(); ++i) {
    auto sticker = co_await nextImportedSticker(store, ahead, toTrace);
    if (!self || !guard) co_return;
    if (sticker) stickers.push_back(std::move(*sticker));
  }
  if (stickers.empty()) co_return;
  addStickers(stickers, kImportedFiles, targetGroupID, *guard);
  co_await traceImportedImages(toTrace, ahead);
}

QCoro::Task<std::optional<Sticker>> LibraryManager::importDroppedImage(QString path,
                                                                       AppState& state) {
  const auto made = makeSticker(path);
  if (!made) co_return std::nullopt;
  if (const auto known = state.library().findSticker(
          [&made](const Sticker& candidate) { return isSameSticker(*made, candidate); })) {
    QFile::remove(QString::fromStdString(*made->fileURL));
    co_return state.library().stickerAt(*known);
  }
  QPointer<LibraryManager> self(this);
  QPointer<AppState> guard(&state);
  addStickers({*made}, kImportedFiles, std::nullopt, state);
  const QString stored = QString::fromStdString(*made->fileURL);
  if (needsAutoTrace(stored)) {
    const CutPath traced =
        co_await AutoTracer::shared().run([stored] { return standardImageTrace(stored); });
    if (!self) co_return made;
    applyTracedPath(traced, stored);
  }
  if (!self || !guard) co_return made;
  setIsDirty(true);
  if (const Sticker* placed = guard->sticker(made->id)) co_return *placed;
  co_return made;
}

// --- Joining a group -------------------------------------------------------------------------

bool LibraryManager::libraryContains(const Sticker& sticker, const AppState& state) {
  return state.library().anySticker(
      [&sticker](const Sticker& known) { return isSameSticker(sticker, known); });
}

Sticker LibraryManager::uniqueStickerName(Sticker sticker, std::set<std::string>& namesInUse,
                                          const AppState& state) {
  bool mustChange = namesInUse.contains(sticker.name);
  if (!mustChange && sticker.sourceFileName && !sticker.sourceFileName->empty() &&
      sticker.sourceFileHash && !sticker.sourceFileHash->empty()) {
    mustChange = state.library().anySticker([&sticker](const Sticker& known) {
      return known.sourceFileName == sticker.sourceFileName &&
             known.sourceFileHash != sticker.sourceFileHash;
    });
  }
  if (mustChange) {
    for (long long number = 2;; ++number) {
      const std::string candidate = sticker.name + " " + std::to_string(number);
      if (!namesInUse.contains(candidate)) {
        sticker.name = candidate;
        break;
      }
    }
  }
  namesInUse.insert(sticker.name);
  return sticker;
}

void LibraryManager::addStickers(const std::vector<Sticker>& stickers, const std::string& groupName,
                                 std::optional<Uuid> targetGroupID, AppState& state) {
  if (stickers.empty()) return;
  std::set<std::string> namesInUse;
  state.library().forEachSticker(
      [&namesInUse](const Sticker& sticker) { namesInUse.insert(sticker.name); });
  const QString assets = standardized(libraryAssetsDirectory()) + QLatin1Char('/');
  std::vector<Sticker> accepted;
  for (const Sticker& sticker : stickers) {
    const bool duplicate =
        libraryContains(sticker, state) ||
        std::any_of(accepted.begin(), accepted.end(),
                    [&](const Sticker& earlier) { return isSameSticker(sticker, earlier); });
    if (duplicate) {
      // Only the library's own copy is removed; the files of materialised packages belong
      // to the sticker-packages folder, which other stickers may share.
      if (sticker.fileURL &&
          standardized(QString::fromStdString(*sticker.fileURL)).startsWith(assets)) {
        QFile::remove(QString::fromStdString(*sticker.fileURL));
      }
      continue;
    }
    accepted.push_back(uniqueStickerName(sticker, namesInUse, state));
  }
  if (accepted.empty()) return;
  const StickerLibrary& library = state.library();
  std::optional<std::size_t> target =
      targetGroupID ? library.groupIndex(*targetGroupID) : std::nullopt;
  if (!target) target = library.groupIndexNamed(groupName);
  state.updateLibrary([&](std::vector<StickerGroup>& groups) {
    if (!target) {
      groups.push_back(
          StickerGroup{Uuid::random(), groupName, StickerGroup::Kind::local, std::move(accepted)});
      return;
    }
    for (Sticker& sticker : accepted) groups[*target].stickers.push_back(std::move(sticker));
  });
}

}  // namespace glimra
