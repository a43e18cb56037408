#include "state/document_file.h"

#include <QFileInfo>

#include "platform/file_io.h"

namespace glimra {

QByteArray requireSheetPreview(const std::optional<QByteArray>& preview) {
  if (!preview || preview->isEmpty())
    throw FileError("The sheet's preview image could not be made.");
  return *preview;
}

void writeDocumentFile(const SessionDocument& document, const QString& path) {
  document.write(path);
  if (!QFileInfo(path).isFile())
    throw FileError("No file was written at " + path.toStdString() + ".");
}

}  // namespace glimra
