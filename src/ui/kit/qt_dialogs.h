#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/dialogs.h"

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

  void setParent(QWidget* parent) { parent_ = parent; }

 private:
  QPointer<QWidget> parent_;
};

}  // namespace glimra
