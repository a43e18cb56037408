#include "ui/inspector/inspector_view.h"

namespace glimra {

InspectorView::InspectorView(AppState& state, LibraryManager& library, QWidget* parent)
    : QWidget(parent), state_(state), library_(library) {}

InspectorView::~InspectorView() = default;

}  // namespace glimra
