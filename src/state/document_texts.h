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

// The answers to "Save changes to “name”?".
enum class SaveChangesAnswer { save, dontSave, cancel };
// Asks it, `informativeText` saying what is lost. Without dialogs nobody can be asked: the
// answer that loses nothing is Cancel.
SaveChangesAnswer askSaveChanges(Dialogs* dialogs, const QString& name,
                                 const QString& informativeText);

}  // namespace glimra
