#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "platform/dialogs.h"

class QFileDialog;

namespace glimra {

// The application's dialogs: message boxes, file dialogs and the desktop's browser.
class QtDialogs final : public Dialogs {
 public:
  // Dialogs are centred on `parent` when it is set.
  explicit QtDialogs(QWidget* parent = nullptr);

  AlertAnswer runAlert(const Alert& alert) override;
  QStringList chooseFilesToOpen(const OpenPanel& panel) override;
  std::optional<QString> chooseSaveLocation(const SavePanel& panel) override;
  void openUrl(const QUrl& url) override;
  bool waitFor(DialogWait& wait) override;

  void setParent(QWidget* parent) { parent_ = parent; }

 private:
  // Where a panel opens: in its own folder when it has one, else where the user last left any
  // panel (an export goes where the last one went); empty before the first.
  const QString& startFolder(const QString& own) const;
  // Where a box opens: over the window in front when it is `parent_` or one of its own (the
  // settings window), else over `parent_`. The window the box came up over takes the keys
  // back when it closes: the settings window, not the main window behind it.
  QWidget* boxOwner() const;
  // The dialog to show for the panel `key`, with nothing chosen, opening in `ownFolder` or
  // else where the user last left a panel: the window's kept one (made by `setUp` the first
  // time), or without a window a new one held by `own`.
  QFileDialog* shownDialog(const QString& key, const QString& ownFolder,
                           std::unique_ptr<QFileDialog>& own,
                           const std::function<void(QFileDialog&)>& setUp);

  QPointer<QWidget> parent_;
  // The file dialogs shown so far, one for each panel, kept hidden between uses as children of
  // the window: a file dialog that closes for good saves its settings file and syncs it to
  // the disk, and stops its folder-reading thread and its folder watches, which held the main
  // thread 40-80 ms (seconds on a slow disk) just as the work the user chose began.
  std::map<QString, QPointer<QFileDialog>> keptDialogs_;
  // Where the user last left a file panel, for the next one without a folder of its own.
  QString lastFolder_;
};

}  // namespace glimra
