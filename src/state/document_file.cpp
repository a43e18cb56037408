/*
 * Guards the writing of layouts and templates, so that a missing preview or a missing file becomes
 * a FileError instead of a silent success. Both writeDocumentFile overloads pass their result
 * through requireWritten, one from a SessionDocument and one from coded JSON.
 * withEmbeddedBackground prepares settings beforehand by replacing reliance on an outside image
 * file with its bytes.
 */
#include "state/document_file.h"

#include <QFileInfo>

#include "model/background_image_file.h"
#include "platform/file_io.h"
#include "platform/json_file.h"

namespace glimra {

// Empty bytes are refused just like an absent preview.
QByteArray requireSheetPreview(const std::optional<QByteArray>& preview) {
  if (!preview || preview->isEmpty())
    throw FileError("The sheet's preview image could not be made.");
  return *preview;
}

namespace {

// A file system that takes a write and shows nothing for it (a folder gone meanwhile) must not
// pass for a saved layout.
std::optional<FileFingerprint> requireWritten(std::optional<FileFingerprint> written,
                                              const QString& path) {
  // The check looks at the path itself, not at the fingerprint, which may be empty even when the
  // file is there. A folder at that path fails too.
  if (!QFileInfo(path).isFile())
    throw FileError("No file was written at " + path.toStdString() + ".");
  return written;
}

}  // namespace

std::optional<FileFingerprint> writeDocumentFile(const SessionDocument& document,
                                                 const QString& path,
                                                 const std::function<bool()>& givenUp,
                                                 const PlaceFile& place, Durability durability) {
  return requireWritten(document.write(path, givenUp, place, durability), path);
}

std::optional<FileFingerprint> writeDocumentFile(json::Ordered document, const QString& path,
                                                 const std::function<bool()>& givenUp,
                                                 const PlaceFile& place, const json::Kept& kept) {
  // The document is moved into the writer, so a large layout is not copied.
  return requireWritten(writeJsonFile(path, std::move(document), givenUp, place, kept,
                                      Durability::synced, checkWrittenLayout),
                        path);
}

SheetSettings withEmbeddedBackground(SheetSettings settings) {
  if (!settings.backgroundOverridePath || settings.backgroundOverridePath->empty()) return settings;
  const QString path = QString::fromStdString(*settings.backgroundOverridePath);
  // The path may come from an opened document: only a real image is ever embedded.
  auto bytes = readBackgroundImageFile(path);
  // An unreadable or unusable image leaves the settings unchanged, including anything already
  // embedded.
  if (!bytes) return settings;
  const std::string suffix = QFileInfo(path).suffix().toStdString();
  settings.backgroundImageData = std::move(*bytes);
  // Only the extension falls back to "png"; the bytes are embedded as read, without conversion.
  // The override path is kept beside them.
  settings.backgroundImageFileExtension = isSafeFileExtension(suffix) ? suffix : "png";
  return settings;
}

}  // namespace glimra
