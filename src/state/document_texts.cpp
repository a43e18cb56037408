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

}  // namespace glimra
