#pragma once

#include <QToolButton>
#include <QWidget>

class QMenu;
class QProgressBar;
class QHBoxLayout;

namespace glimra {

class LibraryImportProgressRow;
class LibrarySidebarCommands;

// The count of stickers in a small glass capsule.
class StickerCountBadge : public QWidget {
  Q_OBJECT

 public:
  explicit StickerCountBadge(QWidget* parent = nullptr);
  const QString& text() const { return text_; }
  void setCount(std::size_t count);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

// The round glass "plus" button that opens the import menu.
class ImportMenuButton : public QToolButton {
  Q_OBJECT

 public:
  explicit ImportMenuButton(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// The top of the library sidebar: the wordmark, then "Library" with the sticker count, a
// busy indicator while the library traces, and the import menu; under them, while files
// are imported, how far the import has come and its "Cancel".
class LibrarySidebarHeader : public QWidget {
  Q_OBJECT

 public:
  LibrarySidebarHeader(LibrarySidebarCommands& commands, QWidget* parent = nullptr);

  // Reads the library, the sheet's media and the busy flag again.
  void refresh();

  StickerCountBadge* countBadge() const { return badge_; }
  QProgressBar* busyIndicator() const { return busy_; }
  ImportMenuButton* importButton() const { return importButton_; }
  QMenu* importMenu() const { return menu_; }
  LibraryImportProgressRow* importProgressRow() const { return importProgress_; }

 private:
  LibrarySidebarCommands& commands_;
  StickerCountBadge* badge_;
  QProgressBar* busy_;
  ImportMenuButton* importButton_;
  QMenu* menu_;
  LibraryImportProgressRow* importProgress_;
  QAction* saveLibrary_;
  QAction* clearLibrary_;
};

}  // namespace glimra
