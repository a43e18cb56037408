// Sticker and library packages: export, save, load, and packages handed to the application.
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "library/library_change_watch.h"
#include "library/library_file_reader.h"
#include "library/library_file_writer.h"
#include "library/library_index.h"
#include "library/library_manager.h"
#include "library/scan_count.h"
#include "platform/cancel_token.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_set_aside.h"
#include "platform/future_outcome.h"
#include "platform/line_logger.h"
#include "render/sticker_preview.h"
#include "state/app_state.h"
#include "state/document_assets.h"
#include "state/library_rules.h"

namespace glimra {
namespace {

constexpr int kPackagePreviewDimension = 512;

QString withDefaultSuffix(const QString& path, const QString& suffix) {
  return QFileInfo(path).suffix().isEmpty() ? path + QLatin1Char('.') + suffix : path;
}

QString baseName(const QString& path) {
  return QFileInfo(path).completeBaseName();
}

struct NamedStickers {
  std::string groupName;
  std::vector<Sticker> stickers;
};

// Every sticker of a package made into a library sticker before anything is added, so a
// failure leaves the library as it was. Throws the first failure, or what `materialized`,
// called after each sticker, throws.
// A package read without its images (`images` set) has them decoded a few dozen stickers at a
// time, on the bulk threads, just before those stickers' files are written, and let go right
// after: a library of photos never holds them all at once. The bulk threads take that memory
// from an allocator arena the window shares, and hundreds of megabytes of it held to the end
// were given back in one piece, holding the window for 50-70 ms. A sticker whose image does
// not decode is left out and counted in `undecoded`.
std::vector<NamedStickers> materializePackage(
    const GlimLibraryPackage& package, const std::string& groupName,
    const std::function<void()>& materialized = {},
    const LibraryFileReader::DeferredImages* images = nullptr, std::size_t* undecoded = nullptr) {
  std::vector<NamedStickers> result;
  // Each sticker with the group it goes to, in the package's order.
  std::vector<std::pair<std::size_t, const SessionStickerAsset*>> stickers;
  const auto addGroup = [&](const std::string& name, const std::vector<SessionStickerAsset>& list) {
    result.push_back({name, {}});
    for (const SessionStickerAsset& asset : list) stickers.emplace_back(result.size() - 1, &asset);
  };
  if (package.groups.empty()) {
    addGroup(groupName, package.stickers);
  } else {
    for (const GlimLibraryGroup& group : package.groups) {
      if (group.name == kDocumentAssetsGroupName) continue;
      addGroup(group.name.empty() ? groupName : group.name, group.stickers);
    }
  }
  constexpr std::size_t kDecodedAtOnce = 32;
  for (std::size_t first = 0; first < stickers.size(); first += kDecodedAtOnce) {
    const std::size_t end = std::min(first + kDecodedAtOnce, stickers.size());
    std::vector<SessionStickerAsset> decoded;
    std::vector<const SessionStickerAsset*> failed;
    if (images != nullptr) {
      decoded.reserve(end - first);
      std::vector<SessionStickerAsset*> fields;
      for (std::size_t index = first; index < end; ++index) {
        fields.push_back(&decoded.emplace_back(*stickers[index].second));
      }
      failed = images->restore(fields);
    }
    for (std::size_t index = first; index < end; ++index) {
      const SessionStickerAsset& asset =
          images != nullptr ? decoded[index - first] : *stickers[index].second;
      if (std::find(failed.begin(), failed.end(), &asset) != failed.end()) {
        if (undecoded != nullptr) ++*undecoded;
      } else {
        result[stickers[index].first].stickers.push_back(asset.materializeSticker());
      }
      if (materialized) materialized();
    }
  }
  return result;
}

// Load Library... stopped by the user while its images were written.
struct LoadCancelled {};

// How far a library file's stickers are on their way in, for the import progress on the main
// thread: the worker that writes their images announces how many there are, then each one
// written. A Cancel there stops the worker at its next sticker.
class PackageProgress {
 public:
  PackageProgress(LibraryManager& manager, ImportProgress& progress)
      : manager_(&manager), progress_(&progress) {
    watching_ = QObject::connect(&progress, &ImportProgress::changed, &manager,
                                 [share = share_, cancel = cancel_] {
                                   if (*share && (*share)->cancelled()) cancel.cancel();
                                 });
  }
  PackageProgress(const PackageProgress&) = delete;
  PackageProgress& operator=(const PackageProgress&) = delete;

  // On the worker: the stickers to write, once the file is read.
  void begin(std::size_t stickers) const {
    post([share = share_, progress = progress_, stickers] {
      if (progress) share->emplace(*progress, static_cast<qsizetype>(stickers));
    });
  }
  // On the worker: one more sticker written. Throws LoadCancelled once the user asked to stop.
  void stickerDone() const {
    post([share = share_] {
      if (*share) (*share)->fileDone();
    });
    if (cancel_.isCancelled()) throw LoadCancelled{};
  }
  // On the main thread, once the load has ended: the progress row counts it no more.
  void end() {
    QObject::disconnect(watching_);
    share_->reset();
  }

 private:
  template <class Fn>
  void post(Fn fn) const {
    QMetaObject::invokeMethod(manager_, std::move(fn), Qt::QueuedConnection);
  }

  QPointer<LibraryManager> manager_;
  QPointer<ImportProgress> progress_;
  // The progress row's share of the count, from `begin` on; it ends with the load.
  std::shared_ptr<std::optional<ImportProgress::Share>> share_ =
      std::make_shared<std::optional<ImportProgress::Share>>();
  CancelToken cancel_;
  QMetaObject::Connection watching_;
};

std::size_t stickerCount(const StickerLibrary& library) {
  std::size_t count = 0;
  library.forEachSticker([&count](const Sticker&) { ++count; });
  return count;
}

}  // namespace

void LibraryManager::exportStickerPackage(const Sticker& sticker,
                                          std::optional<Size> preferredPlacementSize) {
  const QString noun = state_ ? state_->itemNoun() : QStringLiteral("Sticker");
  Dialogs* dialogs = state_ ? state_->dialogs() : nullptr;
  if (dialogs == nullptr) return;
  SavePanel panel;
  panel.title = QStringLiteral("Save %1 Package").arg(noun);
  panel.suggestedName = QString::fromStdString(sticker.name) + QStringLiteral(".glim");
  panel.allowedSuffixes = {QStringLiteral("glim")};
  const auto chosen = dialogs->chooseSaveLocation(panel);
  if (!chosen || chosen->isEmpty()) return;
  const QString path = withDefaultSuffix(*chosen, QStringLiteral("glim"));
  try {
    // The package carries the image's bytes, which may still be on their way from the launch.
    if (const auto missing = writeLaunchImagesOf({sticker})) {
      throw missing.refusal("The package \u201C" + QFileInfo(path).fileName().toStdString() +
                            "\u201D");
    }
    const auto preview = stickerPreviewPNG(sticker, kPackagePreviewDimension);
    if (!preview)
      throw FileError("The file \u201C" + QFileInfo(path).fileName().toStdString() +
                      "\u201D could not be saved.");
    GlimPackage package;
    package.schemaVersion = 2;
    package.sticker = SessionStickerAsset::fromSticker(sticker);
    package.previewPNGData = *preview;
    if (preferredPlacementSize) {
      package.sticker.preferredPlacementWidth = preferredPlacementSize->width;
      package.sticker.preferredPlacementHeight = preferredPlacementSize->height;
    }
    package.write(path);
  } catch (const std::exception& error) {
    showError(QString::fromStdString(error.what()));
  }
}

QCoro::Task<void> LibraryManager::saveLibrary(std::optional<StickerGroup> group) {
  if (!state_ || state_->dialogs() == nullptr) co_return;
  SavePanel panel;
  panel.title = QStringLiteral("Save %1 Library").arg(state_->itemNoun());
  panel.suggestedName =
      (group ? QString::fromStdString(group->name) : QStringLiteral("Glimra Library")) +
      QStringLiteral(".glimlib");
  panel.allowedSuffixes = {QStringLiteral("glimlib")};
  const auto chosen = state_->dialogs()->chooseSaveLocation(panel);
  if (!chosen || chosen->isEmpty() || !state_) co_return;
  const QString path = withDefaultSuffix(*chosen, QStringLiteral("glimlib"));
  const QPointer<LibraryManager> self(this);
  const ScanCount saving(this);
  // What the library holds now is saved; a change made while the file is written leaves
  // the library unsaved.
  const std::vector<StickerGroup> groups =
      group ? std::vector<StickerGroup>{*group} : groupsForSaving(*state_);
  const LibraryChangeWatch changes(*state_);
  std::optional<QString> failure;
  std::optional<FileFingerprint> written;
  try {
    // A library of photos takes seconds to encode and write.
    co_await loader_.run([groups, path, images = launchIndex(), apart = group.has_value()] {
      if (images) {
        // Every group's images before any refusal, so that it counts all that are missing.
        std::vector<Sticker> stickers;
        for (const StickerGroup& saved : groups) {
          stickers.insert(stickers.end(), saved.stickers.begin(), saved.stickers.end());
        }
        if (const auto missing =
                images->writeImagesOf(stickers, LibraryIndex::WhenChanged::readAgain)) {
          throw missing.refusal("The library");
        }
      }
      // A group is saved apart: the library's writer keeps the texts of the library's file.
      if (apart) LibraryFileWriter().write(groups, path);
    });
    if (!group) {
      // The library goes on in the file written: written by the library file's own writer,
      // whose texts are then that file's, so that its next save copies them.
      const LibraryFile::Written outcome =
          co_await outcomeOf(libraryFile_.write(groups, path, LibraryFile::IfEmpty::writeFile));
      failure = outcome.failure;
      written = outcome.file;
    }
  } catch (const std::exception& error) {
    failure = QString::fromStdString(error.what());
  }
  if (!self) co_return;
  if (failure) {
    showError(*failure);
    co_return;
  }
  if (group) co_return;
  saveExternalBookmark(path);
  // An automatic save begun before the switch must not put the file back; asked before the
  // switch, so that it is judged against the automatic file as last written.
  libraryFile_.removeAfterWrites(autoLibraryURL());
  setExternalLibraryURL(path, written);
  setIsDirty(changes.changed());
}

QCoro::Task<void> LibraryManager::loadLibrary() {
  if (!state_ || state_->dialogs() == nullptr) co_return;
  OpenPanel panel;
  panel.title = QStringLiteral("Load %1 Library").arg(state_->itemNoun());
  panel.allowedSuffixes = {QStringLiteral("glimlib")};
  const QStringList chosen = state_->dialogs()->chooseFilesToOpen(panel);
  if (chosen.isEmpty() || chosen.front().isEmpty() || !state_) co_return;
  const QString path = chosen.front();
  const QPointer<LibraryManager> self(this);
  std::optional<ScanCount> loading(std::in_place, this);

  // Everything is read and materialised, on the worker, before the library is touched: a
  // file that turns out to be unusable halfway must not leave a partial library for the
  // next save to write over the one the user had.
  // The images are written one file each, which takes a while for a library of photos: the
  // import progress counts them, and its Cancel stops the load with the library untouched.
  const auto progress = std::make_shared<PackageProgress>(*this, importProgress_);
  const auto ended = qScopeGuard([progress] { progress->end(); });
  std::vector<NamedStickers> groups;
  std::size_t skipped = 0;
  LibraryFileReader::StrayBytes stray;
  std::optional<FileFingerprint> asRead;
  std::optional<QString> failure;
  try {
    // A read of the user's file, which may stall on a share: it holds nobody.
    std::tie(groups, skipped, stray, asRead) = co_await readUserPackages([path, progress] {
      return LibraryFileReader::whileSteady([&path, &progress] {
        const LibraryFileReader file = LibraryFileReader::readWithoutImages(path);
        progress->begin(stickersToLoad(file.package));
        std::size_t skipped = file.skippedStickers;
        auto groups = materializePackage(
            file.package, baseName(path).toStdString(), [&progress] { progress->stickerDone(); },
            file.deferred.get(), &skipped);
        return std::tuple(std::move(groups), skipped, file.strayBytes,
                          std::optional(file.deferred->fingerprint()));
      });
    });
  } catch (const LoadCancelled&) {
    co_return;
  } catch (const std::exception& error) {
    failure = QString::fromStdString(error.what());
  }
  if (!self || !state_) co_return;
  if (failure) {
    showError(*failure);
    co_return;
  }
  // Asked once the file is known to load, and before anything is touched. The reading is
  // over by then: nothing shows as still loading, with a Cancel of its own, beside the question.
  loading.reset();
  progress->end();
  if (!mayReplaceLibrary(path) || !self || !state_) co_return;
  // The save that leaves out what follows the library would lose it: kept whole first.
  std::optional<LibraryStrayBytes> keptStray;
  if (stray.count > 0) {
    keptStray = co_await loader_.run(
        [path, stray, ending = ending_] { return LibraryStrayBytes::keep(path, stray, ending); });
    if (!self || !state_) co_return;
  }
  AppState& state = *state_;
  clearLibrary(state);
  std::vector<GroupToAdd> loaded;
  for (const NamedStickers& group : groups) loaded.push_back({group.groupName, group.stickers});
  addGroups(loaded, std::nullopt, state);
  saveExternalBookmark(path);
  // An automatic save begun before the switch must not put the file back; asked before the
  // switch, so that it is judged against the automatic file as last written.
  libraryFile_.removeAfterWrites(autoLibraryURL());
  setExternalLibraryURL(path, asRead);
  setIsDirty(false);
  if (skipped > 0) reportSkippedStickers(skipped, path);
  if (keptStray) {
    if (keptStray->next() == LibraryStrayBytes::Next::ask) holdForStrayBytes(*keptStray, false);
    reportStrayBytes(*keptStray);
    if (keptStray->next() == LibraryStrayBytes::Next::rewrite) saveWithoutStrayBytes();
  }
}

bool LibraryManager::mayReplaceLibrary(const QString& path) {
  if (!state_ || state_->dialogs() == nullptr) return false;
  const AppState& state = *state_;
  std::set<Uuid> ids;
  state.library().forEachSticker([&ids](const Sticker& sticker) { ids.insert(sticker.id); });
  if (ids.empty()) return true;
  const ReplacedLibrary replaced{
      .stickers = stickerCount(state.library()),
      .groups = state.library().size(),
      .placementsOnSheet = placementCount(state.placements(), ids),
      .file = externalLibraryURL_,
      .unsavedChanges = isDirty_,
  };
  const Alert alert = loadLibraryAlert(QFileInfo(path).fileName(), replaced);
  return state_->dialogs()->runAlert(alert).button == 0;
}

void LibraryManager::importPackageStickers(const GlimLibraryPackage& package,
                                           const std::string& groupName, AppState& state) {
  for (const NamedStickers& group : materializePackage(package, groupName)) {
    addStickers(group.stickers, group.groupName, std::nullopt, state);
  }
}

QCoro::Task<void> LibraryManager::openPackageFiles(QStringList paths, AppState& state) {
  const QPointer<LibraryManager> self(this);
  const QPointer<AppState> guard(&state);
  const ScanCount scan(this);
  // Given up with the drops once the quit goes on.
  const CountedWork::Ticket counted = droppedImports_.begin();
  struct OpenedPackage {
    QString path;
    std::vector<NamedStickers> groups;
    bool changing = false;  // it changed under every read
  };
  // Read and materialised on a worker, a package at a time: a library file takes seconds, and a
  // read that stalls holds nobody. Sticker packages join "Imported Files" first, each library
  // package as its groups.
  const std::vector<OpenedPackage> packages = co_await readUserPackages([paths] {
    std::vector<OpenedPackage> stickers;
    std::vector<OpenedPackage> libraries;
    for (const QString& path : paths) {
      const QString suffix = QFileInfo(path).suffix().toLower();
      const bool isLibrary = suffix == QLatin1String("glimlib");
      if (!isLibrary && suffix != QLatin1String("glim")) continue;
      OpenedPackage opened{path, {}};
      if (!isLibrary) {
        const PackagedSticker package = readStickerPackage(path);
        if (!package.sticker && !package.changing) continue;
        opened.changing = package.changing;
        if (package.sticker) {
          opened.groups.push_back({std::string(kImportedFilesGroupName), {*package.sticker}});
        }
        stickers.push_back(std::move(opened));
        continue;
      }
      try {
        opened.groups =
            materializePackage(LibraryFileReader::read(path).package, baseName(path).toStdString());
      } catch (const FileChanged& error) {
        logLine(std::string("[Library] Skipped ") + path.toStdString() + ": " + error.what());
        opened.changing = true;
      } catch (const std::exception& error) {
        logLine(std::string("[Library] Skipped ") + path.toStdString() + ": " + error.what());
        continue;
      }
      libraries.push_back(std::move(opened));
    }
    stickers.insert(stickers.end(), std::make_move_iterator(libraries.begin()),
                    std::make_move_iterator(libraries.end()));
    return stickers;
  });
  if (!self || !guard || packages.empty() || counted.stopped()) co_return;
  QStringList changing;
  QStringList heldAlready;
  bool read = false;
  for (const OpenedPackage& package : packages) {
    if (package.changing) {
      changing << package.path;
      continue;
    }
    read = true;
    const std::size_t before = stickerCount(state.library());
    std::size_t offered = 0;
    for (const NamedStickers& group : package.groups) {
      offered += group.stickers.size();
      addStickers(group.stickers, group.groupName, std::nullopt, state);
    }
    if (offered > 0 && stickerCount(state.library()) == before) {
      heldAlready << QStringLiteral("\u201C%1\u201D").arg(QFileInfo(package.path).fileName());
    }
  }
  if (read) setIsDirty(true);
  // The user opened these files: one that adds nothing says why.
  tellChangedWhileRead(changing);
  for (const QString& name : heldAlready) {
    showError(
        QStringLiteral("Nothing was added from %1: the library already holds every sticker in it.")
            .arg(name));
  }
}

LibraryManager::PackagedSticker LibraryManager::readStickerPackage(const QString& path) {
  try {
    return {LibraryFileReader::whileSteady([&path] {
              return GlimPackage::read(path);
            }).sticker.materializeSticker()};
  } catch (const FileChanged& error) {
    logLine(std::string("[Library] Skipped ") + path.toStdString() + ": " + error.what());
    return {std::nullopt, true};
  } catch (const std::exception& error) {
    logLine(std::string("[Library] Skipped ") + path.toStdString() + ": " + error.what());
    return {};
  }
}

void LibraryManager::tellChangedWhileRead(const QStringList& paths) {
  for (const QString& path : paths) {
    showError(QStringLiteral("\u201C%1\u201D changed while it was being opened and was not "
                             "added to the library. Open it again once it is complete.")
                  .arg(QFileInfo(path).fileName()));
  }
}

QCoro::Task<std::optional<Sticker>> LibraryManager::adoptDroppedPackage(QString path,
                                                                        AppState& state) {
  const QPointer<LibraryManager> self(this);
  const QPointer<AppState> guard(&state);
  const CountedWork::Ticket counted = droppedImports_.begin();
  const std::shared_ptr<ImportStoreGate> gate = droppedGates_.open();
  // Read on a worker, where a package still being written is waited for, and where a read that
  // stalls holds nobody.
  PackagedSticker read = co_await readUserPackages([path] { return readStickerPackage(path); });
  if (!self || !guard) co_return std::nullopt;
  if (read.changing) tellChangedWhileRead({path});
  if (!read.sticker) co_return std::nullopt;
  // The packages folder is emptied at every start: the library keeps its own copies, made on
  // the library's worker through the drop's gate into the library. The copies are made before
  // the library is looked at, so that the same package dropped twice at once joins it once.
  using Entry = ImportStoreGate::Entry;
  std::pair<Entry, Sticker> copied;
  for (;;) {
    copied = co_await loader_.run([gate, sticker = *read.sticker]() mutable {
      const Entry entry = gate->enter();
      if (entry != Entry::entered) return std::pair(entry, std::move(sticker));
      try {
        const auto adopt = [](std::optional<std::string>& file) {
          if (!file) return;
          const QString source = QString::fromStdString(*file);
          QString suffix = QFileInfo(source).suffix().toLower();
          if (suffix.isEmpty()) suffix = QStringLiteral("png");
          const QString copy = libraryAssetsDirectory() + QLatin1Char('/') +
                               QString::fromStdString(Uuid::random().text()) + QLatin1Char('.') +
                               suffix;
          if (!QFile::copy(source, copy)) {
            throw FileError("Could not copy " + source.toStdString() + " into the library");
          }
          file = copy.toStdString();
        };
        adopt(sticker.fileURL);
        adopt(sticker.thumbnailURL);
      } catch (...) {
        gate->leave();
        throw;
      }
      return std::pair(entry, std::move(sticker));
    });
    // Read while the quit asked whether it goes on: copied once it has answered, unless it went
    // on.
    if (copied.first != Entry::held) break;
    co_await outcomeOf(gate->whenLetGo());
    if (!self || !guard) co_return std::nullopt;
  }
  if (copied.first != Entry::entered) co_return std::nullopt;
  // Taken in once this returns: added to the library, or its copies removed again.
  const auto taken = qScopeGuard([gate] { gate->leave(); });
  if (!self || !guard) co_return std::nullopt;
  read.sticker = std::move(copied.second);
  const Sticker& sticker = *read.sticker;
  const StickerLibrary& library = guard->library();
  if (const auto known =
          library.findSticker([&sticker](const Sticker& s) { return s.id == sticker.id; })) {
    for (const auto& copy : {sticker.fileURL, sticker.thumbnailURL}) {
      if (copy) QFile::remove(QString::fromStdString(*copy));
    }
    co_return library.stickerAt(*known);
  }
  const std::optional<std::size_t> group =
      library.groupIndexNamed(std::string(kImportedFilesGroupName));
  guard->updateLibrary([&](std::vector<StickerGroup>& groups) {
    if (group) {
      groups[*group].stickers.push_back(sticker);
    } else {
      groups.push_back(StickerGroup{Uuid::random(),
                                    std::string(kImportedFilesGroupName),
                                    StickerGroup::Kind::local,
                                    {sticker}});
    }
  });
  setIsDirty(true);
  co_return sticker;
}

}  // namespace glimra
