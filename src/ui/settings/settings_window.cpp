#include "ui/settings/settings_window.h"

namespace glimra {

SettingsWindow::SettingsWindow(AppState& state, LibraryManager& library, PrintController& printers,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), library_(library), printers_(printers) {
  setWindowTitle(tr("Settings"));
}

SettingsWindow::~SettingsWindow() = default;

}  // namespace glimra
