/*
 * Reads each copied sticker's image, hands the bytes to writeFileOnce under the sticker's UUID,
 * and returns a map from original path to copy. A FileError costs only the image it struck, so the
 * rest of the batch still gets copies.
 */
#include "state/clip_image_copies.h"

#include <QFileInfo>

#include "platform/app_paths.h"
#include "platform/file_io.h"
#include "platform/line_logger.h"
#include "state/document_assets.h"

namespace glimra {

namespace {

QString clipImagesDirectory() {
  return applicationDataDirectory() + QStringLiteral("/ClipboardImages");
}

}  // namespace

bool needsClipImageCopy(const QString& path) {
  return isDocumentAssetFile(path);
}

std::map<QString, QString> copyClipImages(const std::vector<ClipImage>& images) {
  std::map<QString, QString> copies;
  const QString folder = clipImagesDirectory();
  for (const ClipImage& image : images) {
    // Stickers may share an image: the first one's UUID names the copy and later ones find the
    // path mapped. A path that failed is not in the map, so a later sticker naming it tries again.
    if (copies.contains(image.path)) continue;
    try {
      QString extension = QFileInfo(image.path).suffix().toLower();
      if (extension.isEmpty()) extension = QStringLiteral("png");
      copies[image.path] = writeFileOnce(folder, QString::fromStdString(image.stickerID.text()),
                                         extension, readFile(image.path));
    } catch (const FileError& error) {
      logLine("[Clipboard] Could not keep a copy of " + image.path.toStdString() + ": " +
              error.what());
    }
  }
  if (copies.empty()) return copies;
  try {
    syncFolder(folder);
  } catch (const FileError& error) {
    // The copies are still returned, since a failed sync does not undo the writes.
    logLine(std::string("[Clipboard] The copied images may not be on the disk: ") + error.what());
  }
  return copies;
}

}  // namespace glimra
