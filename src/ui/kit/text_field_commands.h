#pragma once

#include <optional>

class QWidget;

namespace glimra {

// The edit commands a text field being typed in answers with its own text, before the
// window's own commands see them.
enum class TextFieldCommand { undo, redo, paste };

// Runs `command` in the text field `focus` is (a line edit, also the one inside a spin box or
// an editable combo box, or a text editor); false when `focus` is no text field.
bool performInTextField(QWidget* focus, TextFieldCommand command);

// What the text field `focus` is can undo and redo of its own typing; nothing when `focus` is
// no text field.
struct TextFieldUndo {
  bool canUndo = false;
  bool canRedo = false;
};
std::optional<TextFieldUndo> textFieldUndo(QWidget* focus);

}  // namespace glimra
