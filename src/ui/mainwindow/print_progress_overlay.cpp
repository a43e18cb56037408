#include "ui/mainwindow/print_progress_overlay.h"

namespace glimra {

PrintProgressOverlay::PrintProgressOverlay(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
  hide();
}

PrintProgressOverlay::~PrintProgressOverlay() = default;

}  // namespace glimra
