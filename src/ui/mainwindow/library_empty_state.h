#pragma once

#include <QWidget>

class QPushButton;

namespace glimra {

class LibrarySidebarCommands;
class ThemedLabel;

// What the sidebar shows while the library has no groups: an icon, a short invitation and
// the two import buttons.
class LibraryEmptyState : public QWidget {
  Q_OBJECT

 public:
  LibraryEmptyState(LibrarySidebarCommands& commands, QWidget* parent = nullptr);

  // "No stickers yet" or "No images yet", as the sheet's media says.
  void setTitle(const QString& title);
  QString title() const;
  QPushButton* addFolderButton() const { return addFolder_; }
  QPushButton* addFilesButton() const { return addFiles_; }

 private:
  ThemedLabel* title_;
  QPushButton* addFolder_;
  QPushButton* addFiles_;
};

}  // namespace glimra
