/*
 * Routes undo, redo and paste to the text field that has the focus. performInTextField first asks
 * textFieldUndo whether the field has history of its own, then finds the field's kind and runs the
 * command there. Both try the same kinds in the same order.
 */
#include "ui/kit/text_field_commands.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

namespace glimra {

namespace {

QLineEdit* lineEditOf(QWidget* focus) {
  if (auto* line = qobject_cast<QLineEdit*>(focus)) return line;
  // The spin box's own accessor for its line edit is protected, hence the search among its
  // children.
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) return spin->findChild<QLineEdit*>();
  // Null for a combo box that is not editable, which then counts as no text field.
  if (auto* combo = qobject_cast<QComboBox*>(focus)) return combo->lineEdit();
  return nullptr;
}

// A template because the field classes share these method names but no base class that declares
// them.
template <class Field>
void perform(Field& field, TextFieldCommand command) {
  switch (command) {
    case TextFieldCommand::undo:
      field.undo();
      return;
    case TextFieldCommand::redo:
      field.redo();
      return;
    case TextFieldCommand::paste:
      field.paste();
      return;
  }
}

}  // namespace

bool performInTextField(QWidget* focus, TextFieldCommand command) {
  if (focus == nullptr) return false;
  if (command != TextFieldCommand::paste) {
    const std::optional<TextFieldUndo> own = textFieldUndo(focus);
    // Either direction is enough: with only a redo left, an undo still goes to the field and
    // returns true.
    if (!own || !own->ownsUndo()) return false;
  }
  if (QLineEdit* line = lineEditOf(focus)) {
    perform(*line, command);
    return true;
  }
  if (auto* text = qobject_cast<QTextEdit*>(focus)) {
    perform(*text, command);
    return true;
  }
  if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
    perform(*plain, command);
    return true;
  }
  return false;
}

std::optional<TextFieldUndo> textFieldUndo(QWidget* focus) {
  if (focus == nullptr) return std::nullopt;
  if (QLineEdit* line = lineEditOf(focus)) {
    return TextFieldUndo{line->isUndoAvailable(), line->isRedoAvailable()};
  }
  if (auto* text = qobject_cast<QTextEdit*>(focus)) {
    return TextFieldUndo{text->document()->isUndoAvailable(), text->document()->isRedoAvailable()};
  }
  if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
    return TextFieldUndo{plain->document()->isUndoAvailable(),
                         plain->document()->isRedoAvailable()};
  }
  return std::nullopt;
}

}  // namespace glimra
