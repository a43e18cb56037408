#pragma once

#include <QStringList>
#include <QWidget>

#include "ui/mainwindow/library_group_list.h"
#include "ui/mainwindow/library_sidebar_commands.h"

class QScrollArea;
class QStackedWidget;

namespace glimra {

class LibraryEmptyState;
class LibrarySidebarHeader;
class RefreshOnce;

// The left-hand pane of the main window: the sticker library in its groups, with import,
// drag out onto the sheet and the library's context menus. Files and folders dropped
// anywhere on it are imported into the library.
class LibrarySidebarView : public QWidget {
  Q_OBJECT

 public:
  explicit LibrarySidebarView(const WindowContext& context, QWidget* parent = nullptr);
  ~LibrarySidebarView() override;

  // What a drop of files on the sidebar does: each accepted file is imported into the library
  // (folders and files with other extensions are passed over). True when an import started.
  bool importFiles(const QStringList& paths);

  // Whether a file drag is over the sidebar (outside any group), which the pane shows.
  bool isFileDropTargeted() const { return ownFileDrag_ || listFileDrag_; }

  LibrarySidebarHeader* header() const { return header_; }
  LibraryEmptyState* emptyState() const { return emptyState_; }
  LibraryGroupList* groupList() const { return groupList_; }
  QScrollArea* scrollArea() const { return scrollArea_; }
  bool showsEmptyState() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void refresh();
  void setFileDropTargeted(bool own, bool list);

  LibrarySidebarCommands commands_;
  LibrarySidebarHeader* header_;
  QStackedWidget* content_;
  LibraryEmptyState* emptyState_;
  QScrollArea* scrollArea_;
  LibraryGroupList* groupList_;
  QWidget* dropOutline_;
  RefreshOnce* refresh_;
  bool ownFileDrag_ = false;
  bool listFileDrag_ = false;
};

}  // namespace glimra
