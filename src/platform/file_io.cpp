#include "platform/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace glimra {
namespace {

std::string describe(const QString& path, const QString& what, const QString& reason) {
  return QStringLiteral("Could not %1 \u201C%2\u201D: %3")
      .arg(what, QFileInfo(path).fileName(), reason)
      .toStdString();
}

}  // namespace

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
  writeFileAtomically(path, [&bytes](QIODevice& file) { file.write(bytes); });
}

void writeFileAtomically(const QString& path,
                         const std::function<void(QIODevice& file)>& writeContent) {
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) {
    throw FileError(describe(path, "save", QStringLiteral("the folder cannot be created")));
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw FileError(describe(path, "save", file.errorString()));
  writeContent(file);
  // QSaveFile remembers a failed write and refuses to commit it.
  if (!file.commit()) {
    throw FileError(describe(path, "save", file.errorString()));
  }
}

QByteArray readFile(const QString& path, qint64 maxBytes) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw FileError(describe(path, "open", file.errorString()));
  if (file.size() > maxBytes) {
    throw FileError(describe(path, "open", QStringLiteral("the file is too large")));
  }
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    throw FileError(describe(path, "read", file.errorString()));
  }
  return bytes;
}

}  // namespace glimra
