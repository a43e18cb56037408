#pragma once

#include <QString>
#include <map>
#include <vector>

#include "platform/uuid.h"

namespace glimra {

// A layout's images go with its assets folder at New and Open, yet a copied placement may be
// pasted after that, in this running copy or another. So the clipboard names a copy of such an
// image in a folder of its own, "<data folder>/ClipboardImages", that nothing removes: the
// sticker a paste re-creates from it keeps its picture for good.

// The image of a copied sticker that needs such a copy.
struct ClipImage {
  Uuid stickerID;
  QString path;
};

// Whether a clip naming this image file needs a copy of it that lasts: one in a layout's
// assets folder does.
bool needsClipImageCopy(const QString& path);

// Copies each image into the folder, named after its sticker ("<UUID>.<extension>", reused when
// it holds the same bytes), and syncs them together once: the originals may be gone by the time
// the copies are pasted. Gives each original's copy; an image that could not be read or
// written is left out, and logged. Blocks: runs on a worker.
std::map<QString, QString> copyClipImages(const std::vector<ClipImage>& images);

}  // namespace glimra
