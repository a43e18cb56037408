#pragma once

#include <optional>

class QWidget;

namespace glimra {

// The edit commands a text field being typed in answers with its own text, before the
// window's own commands see them.
enum class TextFieldCommand { undo, redo, paste };

// Runs `command` in the text field `focus` is (a line edit, also the one inside a spin box or
// an editable combo box, or a text editor); false when `focus` is no text field, and for an
// undo or redo when the field has no typing to undo or redo at all, which is then the window's
// to do: a value typed and entered leaves the field with none, and the user undoes the change.
bool performInTextField(QWidget* focus, TextFieldCommand command);

// What the text field `focus` is can undo and redo of its own typing; nothing when `focus` is
// no text field.
struct TextFieldUndo {
  bool canUndo = false;
  bool canRedo = false;

  // While the field has typing to undo or redo, Undo and Redo both answer with its history, the
  // window's steps with neither: an item of each beside the other would undo one history and
  // redo another.
  bool ownsUndo() const { return canUndo || canRedo; }
};
std::optional<TextFieldUndo> textFieldUndo(QWidget* focus);

}  // namespace glimra
