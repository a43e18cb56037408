#include "ui/mainwindow/library_sidebar_view.h"

namespace glimra {

LibrarySidebarView::LibrarySidebarView(AppState& state, LibraryManager& library, QWidget* parent)
    : QWidget(parent), state_(state), library_(library) {}

LibrarySidebarView::~LibrarySidebarView() = default;

}  // namespace glimra
