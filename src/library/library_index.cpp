/*
 * Loads a library quickly by building its sticker groups at once, with the paths their image files
 * are going to have, and queueing one copy for each image left undecoded. Entry n of copies_ and
 * entry n of the shared states describe the same copy. The write calls decode each image from the
 * library file and put it at its planned path. A copy that fails stays unsettled and can be tried
 * again, while a settled one is passed over from then on. When the library file has changed,
 * unsettled copies are pointed at its present content before another try. Each state's lock guards
 * its source and its settled flag.
 */
#include "library/library_index.h"

#include <QDir>
#include <QFileInfo>
#include <map>
#include <numeric>
#include <set>
#include <utility>

#include "library/library_manager.h"
#include "model/sticker_packages_folder.h"
#include "platform/bulk_work_pool.h"
#include "platform/file_io.h"
#include "platform/line_logger.h"

namespace glimra {
namespace {

std::size_t stickerCount(const std::vector<StickerGroup>& groups) {
  std::size_t count = 0;
  for (const StickerGroup& group : groups) count += group.stickers.size();
  return count;
}

}  // namespace

// The whole of readOnce is repeated, although readWithoutImages has its own retries, because
// decoding an SVG afterwards can also find the file changed. Each try builds a new index, so no
// plans of a failed one remain.
LibraryIndex LibraryIndex::read(const QString& path, const std::optional<std::string>& name) {
  return LibraryFileReader::whileSteady([&] { return readOnce(path, name); });
}

LibraryIndex LibraryIndex::readOnce(const QString& path, const std::optional<std::string>& name) {
  const LibraryFileReader file = LibraryFileReader::readWithoutImages(path);
  LibraryIndex index;
  const LibraryFileReader::DeferredImages& deferred = *file.deferred;
  std::set<QString> planned;
  std::vector<Source> sources;
  // Where the copy of a deferred image goes: the name materialising would give it, made
  // unique among the copies still to write.
  const auto plan = [&](const SessionStickerAsset& asset, bool thumbnail, const QString& folder,
                        const QString& stem,
                        const QString& extension) -> std::optional<std::string> {
    // An image that the field holds itself gets no planned copy; materializeSticker deals with it
    // straight away.
    const auto text = deferred.textOf(thumbnail ? asset.thumbnailData : asset.imageData);
    if (!text) return std::nullopt;
    QString unique = stem;
    // Stickers can share an id. With id A three times, the images get the stems A, A-1 and A-2,
    // and the thumbnails A-thumb, A-thumb-1 and A-thumb-2. Only stems are compared, not
    // extensions.
    for (int attempt = 1; planned.contains(unique); ++attempt) {
      unique = stem + QStringLiteral("-%1").arg(attempt);
    }
    planned.insert(unique);
    std::string path =
        (folder + QLatin1Char('/') + unique + QLatin1Char('.') + extension).toStdString();
    // Taken before the push, the size is the index the new copy will have. copies_ and sources
    // must grow together, as both are later addressed by that index.
    index.copyAt_.emplace(path, index.copies_.size());
    index.copies_.push_back(Copy{folder, unique, extension, asset.id, thumbnail});
    sources.push_back(Source{file.deferred, *text, std::nullopt});
    return path;
  };
  const auto materialize = [&](const SessionStickerAsset& asset) {
    SessionStickerAsset rest = asset;
    const QString extension = QString::fromStdString(asset.safeFileExtension());
    if (extension.toLower() == QLatin1String("svg")) {
      // An SVG's cut line is read from its text, so its bytes are needed now.
      for (std::optional<QByteArray>* field : {&rest.imageData, &rest.thumbnailData}) {
        // A text that is not base64 leaves the field empty. FileChanged goes up to read, which
        // starts over.
        if (const auto text = deferred.textOf(*field)) *field = deferred.decode(*text);
      }
      return rest.materializeSticker();
    }
    const QString folder = stickerPackagesDirectory() + QStringLiteral("/Library");
    const QString stem = QString::fromStdString(asset.id.text());
    const auto image = plan(asset, false, folder, stem, extension);
    const auto thumbnail = plan(asset, true, folder, stem + QStringLiteral("-thumb"), extension);
    // The field holds a mark for the text and not image bytes, so it must be cleared before
    // materializeSticker could take it for an image.
    if (image) rest.imageData.reset();
    if (thumbnail) rest.thumbnailData.reset();
    Sticker sticker = rest.materializeSticker();
    if (image) {
      // The path is set although no file is there yet; it exists once writeCopy has settled this
      // copy with readable bytes.
      sticker.fileURL = image;
      if (!asset.sourceFileName) {
        sticker.sourceFileName = QFileInfo(QString::fromStdString(*image)).fileName().toStdString();
      }
    }
    if (thumbnail) sticker.thumbnailURL = thumbnail;
    return sticker;
  };
  index.groups = LibraryManager::materializeGroups(file.package.stickers, file.package.groups, name,
                                                   materialize);
  // Adds the stickers that did not decode to those lost while materialising: with 2 skipped by the
  // reader, 10 to load and 9 in the groups, the result is 3. The subtraction is unsigned, so the
  // groups must never hold more than stickersToLoad counts.
  index.skippedStickers = file.skippedStickers + LibraryManager::stickersToLoad(file.package) -
                          stickerCount(index.groups);
  index.strayBytes = file.strayBytes;
  index.shared_ = std::make_shared<Shared>();
  index.shared_->path = path;
  // Made at its full size in one step, since a state holds a lock and cannot be moved as a growing
  // vector would need.
  index.shared_->copies = std::vector<CopyState>(sources.size());
  for (std::size_t copy = 0; copy < sources.size(); ++copy) {
    index.shared_->copies[copy].source = std::move(sources[copy]);
  }
  index.deferred_ = file.deferred;
  return index;
}

// Pairs image paths with text numbers of the file first read. A copy that readAgain has pointed
// elsewhere is left out, because its number would name a different text in this file. Settled
// copies stay in, as settling keeps their source. The lock is needed because readAgain may be
// replacing the source on another thread.
KnownImageTexts LibraryIndex::imageTexts() const {
  KnownImageTexts texts{deferred_, {}};
  for (const auto& [path, copy] : copyAt_) {
    CopyState& state = shared_->copies[copy];
    const std::lock_guard lock(state.writing);
    if (state.source.file == deferred_) texts.byImagePath.emplace(path, state.source.text);
  }
  return texts;
}

std::string LibraryIndex::Shortfall::describe() const {
  const std::string images = count == 1 ? "1 image" : std::to_string(count) + " images";
  const std::string where =
      folder.empty() ? std::string() : " to Glimra\u2019s folder \u201C" + folder + "\u201D";
  // Keeps a reason that already ends in a full stop from getting a second one.
  const bool ended = !reason.empty() && reason.back() == '.';
  return images + " of the library could not be written" + where + ". " + reason +
         (ended ? "" : ".");
}

std::string LibraryIndex::Shortfall::launchAlert() const {
  // Images the file no longer holds as it was read cannot be taken from it by any try: the
  // next one reads it as it is now, and a sticker that version lacks keeps no image.
  if (changed > 0) {
    return describe() +
           " Glimra reads the file again as it is now; a sticker it no longer holds keeps no "
           "image. To keep those images, quit Glimra, put back a copy of the library as it was, "
           "and open Glimra again.";
  }
  return describe() + " The library is not saved until they are; Glimra keeps trying.";
}

FileError LibraryIndex::Shortfall::refusal(const std::string& what) const {
  return FileError(what + " was not saved: " + describe());
}

// Takes the half-open range from `from` to `to`, cut to the copies there are: with 10 copies, 8 to
// 16 writes numbers 8 and 9. An empty range gives a shortfall of zero.
LibraryIndex::Shortfall LibraryIndex::writeImages(std::size_t from, std::size_t to,
                                                  const std::atomic<bool>* stop) const {
  const std::size_t end = std::min(to, copies_.size());
  if (from >= end) return {};
  std::vector<std::size_t> range(end - from);
  std::iota(range.begin(), range.end(), from);
  return writeCopies(range, On::bulkThreads, stop);
}

LibraryIndex::Shortfall LibraryIndex::writeImagesOf(std::span<const Sticker> stickers,
                                                    WhenChanged whenChanged, On on) const {
  std::vector<std::size_t> wanted;
  for (const Sticker& sticker : stickers) {
    for (const auto& file : {sticker.fileURL, sticker.thumbnailURL}) {
      if (!file) continue;
      // Files that are not planned copies, such as a sticker's own image elsewhere, are passed
      // over.
      if (const auto found = copyAt_.find(*file); found != copyAt_.end()) {
        wanted.push_back(found->second);
      }
    }
  }
  const Shortfall missing = writeCopies(wanted, on);
  // Reading the library again helps only copies whose text has changed in the file; a failure such
  // as a full disk would just repeat.
  if (missing.changed == 0 || whenChanged == WhenChanged::wait) return missing;
  try {
    readAgain();
  } catch (const std::exception& error) {
    // Caught part way through a rewrite, or not a library at the moment: the next try reads
    // it again.
    logLine(std::string("[Library] The library file could not be read again: ") + error.what());
    return missing;
  }
  // The full list can be passed again because settled copies return at once. The result counts
  // only what is still missing after this second try.
  return writeCopies(wanted, on);
}

// Copies passed over after `stop` is set are not counted, so a shortfall of zero then does not
// mean that all were written. The reason and folder are those of the failure recorded last.
LibraryIndex::Shortfall LibraryIndex::writeCopies(const std::vector<std::size_t>& copies, On on,
                                                  const std::atomic<bool>* stop) const {
  Shortfall shortfall;
  std::mutex counting;
  const auto write = [this, stop, &shortfall, &counting](std::size_t copy) {
    if (stop != nullptr && stop->load()) return;
    const auto failure = writeCopy(copy);
    if (!failure) return;
    // Bulk threads share the one shortfall. The lock is taken only after a failure, so successful
    // writes do not wait for each other here.
    const std::lock_guard lock(counting);
    ++shortfall.count;
    if (failure->changed) ++shortfall.changed;
    shortfall.reason = failure->reason;
    shortfall.folder = QDir::toNativeSeparators(copies_[copy].folder).toStdString();
  };
  if (on == On::callingThread) {
    for (const std::size_t copy : copies) write(copy);
  } else {
    bulkMap(copies, write);
  }
  return shortfall;
}

std::optional<LibraryIndex::Failure> LibraryIndex::writeCopy(std::size_t index) const {
  CopyState& state = shared_->copies[index];
  // Held through decoding and writing, so a second thread wanting the same copy waits and then
  // finds it settled, and readAgain cannot swap the source midway.
  const std::lock_guard lock(state.writing);
  if (state.settled) return std::nullopt;
  const Copy& copy = copies_[index];
  const QString planned =
      copy.folder + QLatin1Char('/') + copy.stem + QLatin1Char('.') + copy.extension;
  // Nothing may escape: a copy that fails costs only its own image, and only until it is
  // written on a later try.
  try {
    const Source& source = state.source;
    const auto bytes = source.bytes ? source.bytes : source.file->decode(source.text);
    if (!bytes) {
      logLine("[Library] The image of " + planned.toStdString() + " is not readable");
      // Settled without a file, as the same text would fail to decode on each try. It is not
      // reported as a failure, so it does not count towards the shortfall.
      state.settled = true;
      return std::nullopt;
    }
    const QString written = writeFileOnce(copy.folder, copy.stem, copy.extension, *bytes);
    if (written != planned) {
      logLine("[Library] Another file took the place of " + planned.toStdString());
    }
    state.settled = true;
    return std::nullopt;
  } catch (const FileChanged& error) {
    // Caught ahead of the general case so that the flag is set, which is what lets writeImagesOf
    // read the library again.
    return Failure{error.what(), true};
  } catch (const std::exception& error) {
    return Failure{error.what(), false};
  }
}

void LibraryIndex::readAgain() const {
  // Lets one thread at a time read the library again. It is taken before any copy's lock, and
  // writeCopy takes only the latter, so the two cannot block each other for good.
  const std::lock_guard reading(shared_->reading);
  const LibraryFileReader file = LibraryFileReader::whileSteady(
      [this] { return LibraryFileReader::readWithoutImages(shared_->path); });
  // Each sticker's image and thumbnail fields in the file as it is now, by the sticker's id.
  std::map<std::pair<Uuid, bool>, const std::optional<QByteArray>*> fields;
  const auto collect = [&fields](const std::vector<SessionStickerAsset>& stickers) {
    for (const SessionStickerAsset& asset : stickers) {
      // The map points into `file`, which must outlive the loop below. An id met twice keeps its
      // first entry, and the package's own stickers are collected before those in groups.
      fields.emplace(std::pair(asset.id, false), &asset.imageData);
      fields.emplace(std::pair(asset.id, true), &asset.thumbnailData);
    }
  };
  collect(file.package.stickers);
  for (const GlimLibraryGroup& group : file.package.groups) collect(group.stickers);
  for (std::size_t index = 0; index < copies_.size(); ++index) {
    CopyState& state = shared_->copies[index];
    const std::lock_guard lock(state.writing);
    if (state.settled) continue;
    const Copy& copy = copies_[index];
    const auto found = fields.find(std::pair(copy.sticker, copy.thumbnail));
    const std::optional<QByteArray>* field = found == fields.end() ? nullptr : found->second;
    if (field == nullptr || !*field) {
      logLine("[Library] The library file no longer holds the image of " +
              (copy.folder + QLatin1Char('/') + copy.stem).toStdString());
      // Nothing is left to write for this copy, so it is settled without a file and later tries no
      // longer report it.
      state.settled = true;
      continue;
    }
    if (const auto text = file.deferred->textOf(*field)) {
      // The source shares ownership of the newly read file, so its texts stay available after this
      // method returns.
      state.source = Source{file.deferred, *text, std::nullopt};
    } else {
      // The image is now held in the field itself, so its bytes are copied out before `file` goes
      // away. With no file set, imageTexts leaves this copy out.
      state.source = Source{nullptr, 0, **field};
    }
  }
}

}  // namespace glimra
