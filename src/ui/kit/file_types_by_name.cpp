#include "ui/kit/file_types_by_name.h"

#include <QFileInfo>
#include <QIcon>
#include <QMimeType>
#include <optional>

#include "model/file_kind.h"

namespace glimra {
namespace {

// Glimra's own kinds are named even where the desktop does not know them.
std::optional<QString> ownKindOf(const QFileInfo& info) {
  const QString suffix = info.suffix();
  for (const FileKind& kind : FileKind::all()) {
    const QString extension =
        QString::fromUtf8(kind.extension.data(), static_cast<qsizetype>(kind.extension.size()));
    if (suffix.compare(extension, Qt::CaseInsensitive) == 0) {
      return QString::fromUtf8(kind.description.data(),
                               static_cast<qsizetype>(kind.description.size()));
    }
  }
  return std::nullopt;
}

}  // namespace

QIcon FileTypesByName::icon(const QFileInfo& info) const {
  if (!info.isFile()) return QFileIconProvider::icon(info);
  // By the file's name, never by a look inside, as the desktop's own file icon would.
  const QMimeType type = mimeTypes_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
  for (const QString& name : {type.iconName(), type.genericIconName()}) {
    const QIcon themed = QIcon::fromTheme(name);
    if (!themed.isNull()) return themed;
  }
  return QFileIconProvider::icon(QAbstractFileIconProvider::File);
}

QString FileTypesByName::type(const QFileInfo& info) const {
  if (!info.isFile()) return QFileIconProvider::type(info);
  if (const std::optional<QString> own = ownKindOf(info)) return *own;
  const QMimeType type = mimeTypes_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
  return type.comment().isEmpty() ? type.name() : type.comment();
}

}  // namespace glimra
