#include "ui/kit/text_field_commands.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace glimra {

namespace {

QLineEdit* lineEditOf(QWidget* focus) {
  if (auto* line = qobject_cast<QLineEdit*>(focus)) return line;
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) return spin->findChild<QLineEdit*>();
  if (auto* combo = qobject_cast<QComboBox*>(focus)) return combo->lineEdit();
  return nullptr;
}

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

}  // namespace glimra
