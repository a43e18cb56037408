#pragma once

#include <QString>
#include <exception>
#include <map>
#include <optional>

#include "platform/dialogs.h"
#include "state/document_work.h"

namespace glimra {

class LiveText;

// The title a document is shown by: its file's name without the last extension, or
// "Untitled" without a file.
QString documentTitleFor(const std::optional<QString>& documentPath);

// Shows a failed open or save in an alert: what failed, then the error's own message.
// Without dialogs nothing is shown.
void showDocumentError(Dialogs* dialogs, const QString& what, const std::exception& error);

// The answers to "Save changes to “name”?".
enum class SaveChangesAnswer { save, dontSave, cancel };
// Asks it, `informativeText` saying what is lost, and following `followed` while it is up when
// that is given. Without dialogs nobody can be asked: the answer that loses nothing is Cancel.
SaveChangesAnswer askSaveChanges(Dialogs* dialogs, const QString& name,
                                 const QString& informativeText,
                                 const LiveText* followed = nullptr);

// What is under way for a document, by what it does: "2 photos being added to the sheet and a
// background being removed"; empty when nothing is.
QString workUnderWayText(const std::map<DocumentWork::Kind, int>& underWay);
// What "Save changes?" says is lost, and what is still on its way that its Save waits for.
QString unsavedChangesText(const std::map<DocumentWork::Kind, int>& underWay);

}  // namespace glimra
