#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;
class QPushButton;

namespace glimra {

// The name to apply after the user saved `fieldText`: trimmed of white space and line
// breaks; nothing when that is empty or equals `currentName` (canonically equivalent
// spellings count as equal; the current name is compared untrimmed).
std::optional<QString> renamedName(const QString& currentName, const QString& fieldText);

// The small modal "Rename" prompt: a text field holding the current name, all selected and
// focused so typing replaces it, with "Save" (Return) and "Cancel" (Escape).
class RenamePrompt : public QDialog {
  Q_OBJECT

 public:
  explicit RenamePrompt(const QString& currentName, QWidget* parent = nullptr);

  QLineEdit* field() const { return field_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* cancelButton() const { return cancel_; }

  // The new name once the prompt has closed: nothing after Cancel.
  std::optional<QString> newName() const;

 private:
  QString currentName_;
  QLineEdit* field_;
  QPushButton* save_;
  QPushButton* cancel_;
};

// Asks for a new name and returns it, or nothing when there is nothing to rename. Blocks
// until the user closes the prompt; the caller applies the name itself.
std::optional<QString> promptForRename(const QString& currentName, QWidget* parent = nullptr);

}  // namespace glimra
