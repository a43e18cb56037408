/*
 * Unpacks a document's embedded images into a folder named by its UUID and builds library stickers
 * that point at those files. writeDocumentAssets writes the images, then sweeps the folder of
 * files that are neither new nor in use; pruneDocumentAssets does the like for whole folders of
 * other documents. Both compare against sets of paths in the form cleanAbsolutePath gives, so a
 * set built in another form would let files in use be deleted. Writing and syncing are separate
 * steps, with syncDocumentAssets meant to come last.
 */
#include "state/document_assets.h"

#include <QDir>
#include <QFileInfo>
#include <set>

#include "model/background_image_file.h"
#include "platform/app_paths.h"
#include "platform/base64.h"
#include "platform/file_io.h"
#include "platform/sha256.h"

namespace glimra {
namespace {

QString assetsRoot() {
  return applicationDataDirectory() + QStringLiteral("/DocumentAssets");
}

void removeEntry(const QFileInfo& entry) {
  // A link is removed itself; its target, wherever it points, is never touched.
  if (entry.isDir() && !entry.isSymLink()) {
    QDir(entry.absoluteFilePath()).removeRecursively();
  } else {
    QFile::remove(entry.absoluteFilePath());
  }
}

// Hidden and system entries are listed as well, so that leftovers of those kinds are also swept.
// Leaving out "." and ".." is essential: the callers delete what they get, and those names stand
// for the folder itself and its parent.
QFileInfoList entriesOf(const QString& folder) {
  return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot);
}

// The bytes of an image the asset holds, or else that `text` (checked as it was read) holds.
std::optional<QByteArray> bytesOf(const std::optional<QByteArray>& bytes,
                                  const std::optional<std::string>* text) {
  // Bytes win over text when both are present. An image with neither gives nothing, and its
  // sticker then gets no file path.
  if (bytes) return bytes;
  if (text == nullptr || !*text) return std::nullopt;
  return base64Decode(**text);
}

Sticker stickerFromAsset(const SessionStickerAsset& asset, const std::optional<QByteArray>& image,
                         const std::optional<QString>& imagePath,
                         const std::optional<QString>& thumbnailPath) {
  Sticker sticker;
  sticker.id = asset.id;
  sticker.name = asset.name;
  if (imagePath) sticker.fileURL = imagePath->toStdString();
  if (thumbnailPath) sticker.thumbnailURL = thumbnailPath->toStdString();
  sticker.cutLayers = asset.cutLayers.value_or(std::vector<StickerCutLayer>{});
  // Must follow the assignment of cutLayers, because it works on the layers already in the
  // sticker.
  applyStickerLevelOutline(sticker.cutLayers, asset.mergeSingleOutline, asset.mergedOutlinePath);
  // A preferred size is taken only when both sides are given and positive; a width of 50 with a
  // height of 0 leaves it unset.
  if (asset.preferredPlacementWidth && asset.preferredPlacementHeight &&
      *asset.preferredPlacementWidth > 0 && *asset.preferredPlacementHeight > 0) {
    sticker.preferredPlacementSize =
        Size{*asset.preferredPlacementWidth, *asset.preferredPlacementHeight};
  }
  if (asset.sourceFileName) {
    sticker.sourceFileName = asset.sourceFileName;
  } else if (imagePath) {
    sticker.sourceFileName = QFileInfo(*imagePath).fileName().toStdString();
  }
  sticker.sourceFileHash = asset.sourceFileHash;
  // What tells the image apart from another version of it in the library.
  if ((!sticker.sourceFileHash || sticker.sourceFileHash->empty()) && image) {
    sticker.sourceFileHash = sha256Hex(*image);
  }
  sticker.cropRasterToCutLine = asset.cropRasterToCutLine.value_or(false);
  sticker.isPlaceholder = asset.isPlaceholder.value_or(false);
  return sticker;
}

}  // namespace

QString cleanAbsolutePath(const QString& path) {
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString documentAssetsDirectory(const Uuid& documentID) {
  const QString folder =
      assetsRoot() + QLatin1Char('/') + QString::fromStdString(documentID.text());
  if (!QDir().mkpath(folder)) {
    throw FileError("The folder for the document's images could not be created: " +
                    folder.toStdString());
  }
  return folder;
}

// Being a set, it holds a file shared by several stickers once, and its sorted order is what
// pruneDocumentAssets searches by.
std::set<QString> libraryFiles(const StickerLibrary& library) {
  std::set<QString> files;
  library.forEachSticker([&files](const Sticker& sticker) {
    for (const auto& file : {sticker.fileURL, sticker.thumbnailURL}) {
      if (file && !file->empty()) files.insert(cleanAbsolutePath(QString::fromStdString(*file)));
    }
  });
  return files;
}

bool isDocumentAssetFile(const QString& path) {
  // The slash after the root keeps a sibling such as "DocumentAssets2/a.png" from matching, and
  // the root folder itself does not count as a file in it.
  return cleanAbsolutePath(path).startsWith(cleanAbsolutePath(assetsRoot()) + QLatin1Char('/'));
}

void pruneDocumentAssets(const Uuid& keeping, const std::set<QString>& inUse) {
  const QString kept = QString::fromStdString(keeping.text());
  for (const QFileInfo& entry : entriesOf(assetsRoot())) {
    if (entry.fileName() == kept) continue;
    // The paths are sorted, so the first one at or after the folder's tells whether any
    // lies inside it.
    const QString inside = cleanAbsolutePath(entry.absoluteFilePath()) + QLatin1Char('/');
    // For a folder "A" the search starts at ".../A/", so ".../A/x.png" keeps it while
    // ".../AB/x.png" does not. An empty set gives end, and the folder is removed.
    const auto next = inUse.lower_bound(inside);
    if (next != inUse.end() && next->startsWith(inside)) continue;
    removeEntry(entry);
  }
}

std::vector<Sticker> writeDocumentAssets(const SessionDocument& document, const Uuid& documentID,
                                         const std::set<QString>& inUse,
                                         const std::vector<SessionStickerAsset::Texts>* texts) {
  // Returns before documentAssetsDirectory, which would create the folder.
  if (document.stickers.empty()) return {};
  const QDir folder(documentAssetsDirectory(documentID));

  std::set<QString> keep;
  std::vector<Sticker> stickers;
  stickers.reserve(document.stickers.size());
  for (std::size_t i = 0; i < document.stickers.size(); ++i) {
    const SessionStickerAsset& asset = document.stickers[i];
    // A list of texts shorter than the stickers is accepted: those past its end rely on their own
    // bytes.
    const SessionStickerAsset::Texts* text =
        texts != nullptr && i < texts->size() ? &(*texts)[i] : nullptr;
    // The sanitised extension: a document never shapes a path beyond its own folder.
    const QString extension = QString::fromStdString(asset.safeFileExtension());
    const QString stem = QString::fromStdString(asset.id.text());
    std::optional<QString> imagePath;
    std::optional<QString> thumbnailPath;
    // Decoded inside the loop, so the bytes made from one sticker's text are released before the
    // next sticker's are made.
    const std::optional<QByteArray> image =
        bytesOf(asset.imageData, text != nullptr ? &text->image : nullptr);
    if (image) {
      imagePath = writeFileOnce(folder.path(), stem, extension, *image);
      // The name comes from the returned path, not from stem and extension, since writeFileOnce
      // may have picked another name. Keeping the expected name would let the sweep delete the new
      // file.
      keep.insert(QFileInfo(*imagePath).fileName());
    }
    if (const auto thumbnail =
            bytesOf(asset.thumbnailData, text != nullptr ? &text->thumbnail : nullptr)) {
      thumbnailPath =
          writeFileOnce(folder.path(), stem + QStringLiteral("-thumb"), extension, *thumbnail);
      keep.insert(QFileInfo(*thumbnailPath).fileName());
    }
    stickers.push_back(stickerFromAsset(asset, image, imagePath, thumbnailPath));
  }

  // Runs only after every write succeeded: an exception above leaves before it, so the folder's
  // earlier files are still there.
  for (const QFileInfo& entry : entriesOf(folder.path())) {
    if (keep.contains(entry.fileName()) ||
        inUse.contains(cleanAbsolutePath(entry.absoluteFilePath())))
      continue;
    removeEntry(entry);
  }
  return stickers;
}

SheetSettings writeBackgroundAsset(SheetSettings settings, const Uuid& documentID) {
  if (settings.backgroundImageData && !settings.backgroundImageData->isEmpty()) {
    try {
      const std::string& extension = settings.backgroundImageFileExtension.value_or("");
      const QString name =
          QStringLiteral("background.") +
          QString::fromStdString(isSafeFileExtension(extension) ? extension : "png");
      // Inside the try because creating the folder can throw as well. The settings are changed
      // only after the write, so a failure at either step leaves the earlier path and default flag
      // as they were.
      const QString path = QDir(documentAssetsDirectory(documentID)).filePath(name);
      writeCopyAtomically(path, *settings.backgroundImageData);
      settings.backgroundOverridePath = path.toStdString();
      settings.backgroundUsesGlobalDefault = false;
    } catch (const FileError&) {
      // The background is a nicety: the document still opens without it.
    }
  }
  // Cleared on success and failure alike, so the returned settings carry no embedded copy of the
  // image.
  settings.backgroundImageData.reset();
  settings.backgroundImageFileExtension.reset();
  return settings;
}

void syncDocumentAssets(const Uuid& documentID) {
  try {
    syncFolder(documentAssetsDirectory(documentID));
  } catch (const FileError&) {
    // See the declaration: nothing the user sees waits on it.
  }
}

}  // namespace glimra
