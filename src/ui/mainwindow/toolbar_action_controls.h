#pragma once

#include <QWidget>
#include <array>

#include "ui/kit/window_context.h"

namespace glimra {

class DocumentStatusLabel;
class ToolbarButton;
class ToolbarDisplayMode;

// The document controls in the middle of the window's toolbar: the document's status, then
// Undo and Redo, then Save, Open and New, in one glass capsule. The buttons show their
// titles while the toolbar shows labels.
class ToolbarActionControls : public QWidget {
  Q_OBJECT

 public:
  ToolbarActionControls(const WindowContext& context, ToolbarDisplayMode& toolbarMode,
                        QWidget* parent = nullptr);

  DocumentStatusLabel* statusLabel() const { return statusLabel_; }
  // Undo, Redo, Save, Open, New.
  const std::array<ToolbarButton*, 5>& buttons() const { return buttons_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyLabelMode(bool showsLabels);

  AppState& state_;
  UndoManager& undoManager_;
  DocumentStatusLabel* statusLabel_ = nullptr;
  std::array<ToolbarButton*, 5> buttons_{};
};

}  // namespace glimra
