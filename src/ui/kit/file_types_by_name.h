#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>
#include <QObject>

namespace glimra {

// What a file panel shows of each file it lists, its type's name and icon, told from the
// file's name alone. Qt's own answer asks the desktop's MIME database with the file, which reads
// its first bytes whenever the name does not settle the type (Glimra's own files where their
// MIME types are not installed), on the window's thread: a folder on a share that stopped
// answering froze the window with no way out. Folders and other entries that are no regular
// file are answered as Qt answers them, from what the folder's listing says.
//
// Made as a child of the panel it names files for, after the panel's list of files: it goes
// after that list, which asks it from the thread that reads the folder.
class FileTypesByName final : public QObject, public QFileIconProvider {
 public:
  explicit FileTypesByName(QObject* panel) : QObject(panel) {}

  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;

 private:
  const QMimeDatabase mimeTypes_;
};

}  // namespace glimra
