#pragma once

#include <QToolButton>
#include <QWidget>

class QMenu;
class QProgressBar;
class QHBoxLayout;

namespace glimra {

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
  void paintEvent(QPaintEvent* event) override;
};

// The top of the library sidebar: the wordmark, then "Library" with the sticker count, a
// busy indicator while the library imports or traces, and the import menu.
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

 private:
  LibrarySidebarCommands& commands_;
  StickerCountBadge* badge_;
  QProgressBar* busy_;
  ImportMenuButton* importButton_;
  QMenu* menu_;
  QAction* saveLibrary_;
  QAction* clearLibrary_;
};

}  // namespace glimra
