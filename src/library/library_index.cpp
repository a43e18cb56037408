#include "library/library_index.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>
#include <set>
#include <utility>

#include "library/library_manager.h"
#include "model/sticker_packages_folder.h"
#include "platform/file_io.h"
#include "platform/line_logger.h"

namespace glimra {

LibraryIndex LibraryIndex::read(const QString& path, const std::optional<std::string>& name) {
  const LibraryFileReader file = LibraryFileReader::readWithoutImages(path);
  LibraryIndex index;
  index.deferred_ = file.deferred;
  const LibraryFileReader::DeferredImages& deferred = *file.deferred;
  std::set<QString> planned;
  // Where the copy of a deferred image goes: the name materialising would give it, made
  // unique among the copies still to write.
  const auto plan = [&](const std::optional<QByteArray>& field, const QString& folder,
                        const QString& stem,
                        const QString& extension) -> std::optional<std::string> {
    const auto text = deferred.textOf(field);
    if (!text) return std::nullopt;
    QString unique = stem;
    for (int attempt = 1; planned.contains(unique); ++attempt) {
      unique = stem + QStringLiteral("-%1").arg(attempt);
    }
    planned.insert(unique);
    index.copies_.push_back(Copy{folder, unique, extension, *text});
    return (folder + QLatin1Char('/') + unique + QLatin1Char('.') + extension).toStdString();
  };
  const auto materialize = [&](const SessionStickerAsset& asset) {
    SessionStickerAsset rest = asset;
    const QString extension = QString::fromStdString(asset.safeFileExtension());
    if (extension.toLower() == QLatin1String("svg")) {
      // An SVG's cut line is read from its text, so its bytes are needed now.
      for (std::optional<QByteArray>* field : {&rest.imageData, &rest.thumbnailData}) {
        if (const auto text = deferred.textOf(*field)) *field = deferred.decode(*text);
      }
      return rest.materializeSticker();
    }
    const QString folder = stickerPackagesDirectory();
    const QString stem = QString::fromStdString(asset.id.text());
    const auto image = plan(asset.imageData, folder, stem, extension);
    const auto thumbnail =
        plan(asset.thumbnailData, folder, stem + QStringLiteral("-thumb"), extension);
    if (image) rest.imageData.reset();
    if (thumbnail) rest.thumbnailData.reset();
    Sticker sticker = rest.materializeSticker();
    if (image) {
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
  return index;
}

void LibraryIndex::writeImages(std::size_t from, std::size_t to) const {
  const auto begin = copies_.begin() + static_cast<std::ptrdiff_t>(from);
  const auto end = copies_.begin() + static_cast<std::ptrdiff_t>(std::min(to, copies_.size()));
  QtConcurrent::blockingMap(begin, end, [this](const Copy& copy) {
    const QString planned =
        copy.folder + QLatin1Char('/') + copy.stem + QLatin1Char('.') + copy.extension;
    const auto bytes = deferred_->decode(copy.text);
    if (!bytes) {
      logLine("[Library] The image of " + planned.toStdString() + " is not readable");
      return;
    }
    try {
      const QString written = writeFileOnce(copy.folder, copy.stem, copy.extension, *bytes);
      if (written != planned) {
        logLine("[Library] Another file took the place of " + planned.toStdString());
      }
    } catch (const FileError& error) {
      logLine(std::string("[Library] ") + error.what());
    }
  });
}

}  // namespace glimra
