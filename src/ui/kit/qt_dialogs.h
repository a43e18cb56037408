#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <map>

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
  // The dialog that shows `panel`, set up for it; nothing without a window to belong to.
  QFileDialog* keptOpenDialog(const OpenPanel& panel);

  QPointer<QWidget> parent_;
  // The open dialogs shown so far, one for each panel, kept hidden between uses as children of
  // the window: a file dialog that closes for good saves its settings file and syncs it to
  // the disk, and stops its folder-reading thread and its folder watches, which held the main
  // thread 40-80 ms just as the work the user chose began.
  std::map<QString, QPointer<QFileDialog>> openDialogs_;
  // Where the user last left a file panel, for the next one without a folder of its own.
  QString lastFolder_;
};

}  // namespace glimra
