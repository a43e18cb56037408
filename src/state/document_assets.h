#pragma once

#include <QString>
#include <set>
#include <string_view>
#include <vector>

#include "model/session_document.h"
#include "model/sheet_settings.h"
#include "model/sticker.h"
#include "model/sticker_library.h"
#include "platform/uuid.h"

namespace glimra {

// An open document's embedded images live as files in a folder of its own, so its library
// stickers point at image files like every other sticker. Only the open document's folder
// survives, with any folder whose files a library sticker still shows: the others are
// deleted whenever a document is opened or made.

// The library group that shows the open document's stickers (kind local only).
inline constexpr std::string_view kDocumentAssetsGroupName = "Document Assets";

// "<data folder>/DocumentAssets/<UUID>", created with its parents. Throws FileError.
QString documentAssetsDirectory(const Uuid& documentID);

// The image and thumbnail files the library's stickers point at, as clean absolute paths.
std::set<QString> libraryFiles(const StickerLibrary& library);
// A file's path as those sets hold it.
QString cleanAbsolutePath(const QString& path);

// Deletes every entry of "<data folder>/DocumentAssets" except the kept document's folder and
// the folders holding one of `inUse`: a sticker the user keeps in the library (moved out of
// the document's group, or given the document's version of its image) must not lose its
// image. Never fails: what cannot be listed or removed is left alone.
void pruneDocumentAssets(const Uuid& keeping, const std::set<QString>& inUse);

// Whether the file lies in a document's assets folder, which New and Open may remove.
bool isDocumentAssetFile(const QString& path);

// The files below are copies of what the document holds, made again at every open: each is
// written without a sync of its own, and syncDocumentAssets syncs them together once the last
// is written, so that a layout of photos costs a slow disk one sync rather than one an image.

// Writes the document's sticker images and thumbnails into the folder of `documentID`
// (a file already there is reused only when it holds the same bytes; otherwise the image
// gets a new name), removes every other file of that folder but those in `inUse`, and gives
// the library stickers in the order of the document's. A document without stickers touches
// nothing. `texts`, when given, holds the images the stickers carry as their checked base64
// text rather than as bytes (see SessionDocument::read), each made into bytes only as it is
// written. Throws FileError; files already written stay.
std::vector<Sticker> writeDocumentAssets(
    const SessionDocument& document, const Uuid& documentID, const std::set<QString>& inUse = {},
    const std::vector<SessionStickerAsset::Texts>* texts = nullptr);

// Writes an embedded background image as "background.<extension>" into the document's
// folder and points the settings at it. Never fails: when nothing could be written, the
// settings keep the path they had. The embedded bytes are always cleared.
SheetSettings writeBackgroundAsset(SheetSettings settings, const Uuid& documentID);

// Syncs what was written into the folder of `documentID`, with one sync for all of it. Never
// fails: until the disk has them the images are read from memory, and the next open writes
// again any the disk lost.
void syncDocumentAssets(const Uuid& documentID);

}  // namespace glimra
