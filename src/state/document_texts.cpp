#include "state/document_texts.h"

#include <QFileInfo>

namespace glimra {

QString documentTitleFor(const std::optional<QString>& documentPath) {
  if (!documentPath) return QStringLiteral("Untitled");
  return QFileInfo(*documentPath).completeBaseName();
}

void showDocumentError(Dialogs* dialogs, const QString& what, const std::exception& error) {
  if (dialogs == nullptr) return;
  Alert alert;
  alert.style = Alert::Style::critical;
  alert.message = what;
  alert.informativeText = QString::fromUtf8(error.what());
  dialogs->runAlert(alert);
}

SaveChangesAnswer askSaveChanges(Dialogs* dialogs, const QString& name,
                                 const QString& informativeText) {
  if (dialogs == nullptr) return SaveChangesAnswer::cancel;
  Alert alert;
  alert.style = Alert::Style::warning;
  alert.message = QStringLiteral("Save changes to \u201c%1\u201d?").arg(name);
  alert.informativeText = informativeText;
  alert.buttons = {QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")};
  switch (dialogs->runAlert(alert).button) {
    case 0:
      return SaveChangesAnswer::save;
    case 1:
      return SaveChangesAnswer::dontSave;
    default:
      return SaveChangesAnswer::cancel;
  }
}

}  // namespace glimra
