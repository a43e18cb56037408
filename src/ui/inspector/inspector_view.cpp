#include "ui/inspector/inspector_view.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "ui/inspector/inspector_context_header_view.h"
#include "ui/inspector/inspector_layout_store.h"
#include "ui/inspector/inspector_print_header.h"
#include "ui/inspector/library_sticker_panel.h"
#include "ui/inspector/multi_select_panel.h"
#include "ui/inspector/sheet_settings_panel.h"
#include "ui/inspector/single_placement_panel.h"

namespace glimra {

InspectorView::InspectorView(AppState& state, LibraryManager& library, QWidget* parent)
    : QWidget(parent),
      state_(state),
      library_(library),
      store_(new InspectorLayoutStore(state.defaults(), this)),
      scroll_(new QScrollArea(this)),
      printHeader_(new InspectorPrintHeader(state)),
      contextHeader_(new InspectorContextHeaderView),
      panelSlot_(new QWidget) {
  auto* content = new QWidget;
  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(16, 16, 16, 24);
  stack->setSpacing(24);
  // The content is never squeezed below what it needs; the pane scrolls instead.
  stack->setSizeConstraint(QLayout::SetMinimumSize);
  stack->addWidget(printHeader_);
  stack->addWidget(contextHeader_);
  stack->addWidget(panelSlot_);
  stack->addStretch(1);
  auto* slotLayout = new QVBoxLayout(panelSlot_);
  slotLayout->setContentsMargins(0, 0, 0, 0);

  scroll_->setWidget(content);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll_);

  const auto stale = [this] { markStale(); };
  for (const auto signal :
       {&AppState::selectionChanged, &AppState::selectedLibraryStickerIDChanged,
        &AppState::placementsChanged, &AppState::libraryChanged, &AppState::sheetSettingsChanged,
        &AppState::layoutLockedChanged, &AppState::printerChanged,
        &AppState::discoveredPrintersChanged, &AppState::preferredPrinterIDChanged,
        &AppState::isScanningPrintersChanged, &AppState::lockAspectRatioChanged,
        &AppState::selectedCutLayerIDChanged}) {
    connect(&state_, signal, this, stale);
  }
  connect(&state_.editSession(), &EditSession::pathEditStickerIDChanged, this, stale);
  connect(&state_.printQueue(), &PrintQueue::printQueueChanged, this, stale);
  connect(&state_.defaults(), &UserDefaults::changed, this, stale);
  refresh();
}

InspectorView::~InspectorView() = default;

void InspectorView::setUndoManager(UndoManager* undoManager) {
  undoManager_ = undoManager;
  if (sheetPanel_) sheetPanel_->setUndoManager(undoManager);
  if (placementPanel_) placementPanel_->setUndoManager(undoManager);
  if (libraryPanel_) libraryPanel_->setUndoManager(undoManager);
  if (multiPanel_) multiPanel_->setUndoManager(undoManager);
}

void InspectorView::markStale() {
  refresher_->mark();
}

void InspectorView::refresh() {
  refresher_->cancel();
  const InspectorContext::Kind previousKind = context_.kind;
  context_ = InspectorContext::derive(state_);
  contextHeader_->setContent(InspectorContextHeader::of(context_, state_),
                             panelKind_ && previousKind == context_.kind);
  printHeader_->refresh();

  // A panel belongs to one kind of context; only another kind replaces it. The placement
  // panel is handed each placement selected after, so a control under the pointer stays.
  if (panelKind_ != context_.kind) replacePanel();
  if (placementPanel_) placementPanel_->setPlacementID(context_.placementID);
  refreshPanel();
}

void InspectorView::replacePanel() {
  panelKind_ = context_.kind;
  if (panel_) {
    panel_->hide();
    panelSlot_->layout()->removeWidget(panel_);
    panel_->deleteLater();
  }
  panel_ = nullptr;
  sheetPanel_ = nullptr;
  placementPanel_ = nullptr;
  libraryPanel_ = nullptr;
  multiPanel_ = nullptr;
  switch (context_.kind) {
    case InspectorContext::Kind::sheet:
      sheetPanel_ = new SheetSettingsPanel(state_, library_, *store_, panelSlot_);
      sheetPanel_->setUndoManager(undoManager_);
      panel_ = sheetPanel_;
      break;
    case InspectorContext::Kind::singlePlacement:
      placementPanel_ =
          new SinglePlacementPanel(state_, library_, *store_, context_.placementID, panelSlot_);
      placementPanel_->setUndoManager(undoManager_);
      panel_ = placementPanel_;
      break;
    case InspectorContext::Kind::librarySticker:
      libraryPanel_ = new LibraryStickerPanel(state_, library_, *store_, panelSlot_);
      libraryPanel_->setUndoManager(undoManager_);
      panel_ = libraryPanel_;
      break;
    case InspectorContext::Kind::multiSelect:
      multiPanel_ = new MultiSelectPanel(state_, *store_, panelSlot_);
      multiPanel_->setUndoManager(undoManager_);
      panel_ = multiPanel_;
      break;
  }
  panelSlot_->layout()->addWidget(panel_);
}

void InspectorView::refreshPanel() {
  if (sheetPanel_) sheetPanel_->refresh();
  if (placementPanel_) placementPanel_->refresh();
  if (multiPanel_) multiPanel_->refresh();
  if (libraryPanel_) {
    // The pane shows a fresh copy of the sticker each time, so a rename shows at once.
    if (const Sticker* sticker = state_.sticker(context_.stickerID)) {
      libraryPanel_->setSticker(*sticker);
    }
  }
}

}  // namespace glimra
