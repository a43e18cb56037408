#pragma once

#include <QString>
#include <exception>
#include <optional>

#include "platform/dialogs.h"

namespace glimra {

// The title a document is shown by: its file's name without the last extension, or
// "Untitled" without a file.
QString documentTitleFor(const std::optional<QString>& documentPath);

// Shows a failed open or save in an alert: what failed, then the error's own message.
// Without dialogs nothing is shown.
void showDocumentError(Dialogs* dialogs, const QString& what, const std::exception& error);

}  // namespace glimra
