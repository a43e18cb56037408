#include "ui/inspector/inspector_view.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "state/app_state.h"
#include "ui/inspector/inspector_context_header_view.h"
#include "ui/inspector/inspector_layout_store.h"
#include "ui/inspector/inspector_print_header.h"
#include "ui/inspector/inspector_refresh.h"
#include "ui/inspector/library_sticker_panel.h"
#include "ui/inspector/multi_select_panel.h"
#include "ui/inspector/placement_layer_list_view.h"
#include "ui/inspector/sheet_settings_panel.h"
#include "ui/inspector/single_placement_panel.h"
#include "ui/kit/refresh_once.h"

namespace glimra {

namespace {

// Room kept above and below a control scrolled into sight, for its focus ring.
constexpr int kFocusMargin = 8;

}  // namespace

InspectorView::InspectorView(const WindowContext& edit, QWidget* parent)
    : QWidget(parent),
      edit_(edit),
      // Many fields change in one user action; one refresh follows them all.
      refresher_(new RefreshOnce([this] { refresh(); }, this)),
      store_(new InspectorLayoutStore(edit.state.defaults(), this)),
      scroll_(new QScrollArea(this)),
      printHeader_(new InspectorPrintHeader(edit.state)),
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
  // Only a pane: its controls take the keyboard focus, it would hold it unseen.
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll_);

  // A control that takes the focus from the keyboard comes into sight, wherever the Tab came
  // from; a click's focus lands on a control already in sight and scrolls nothing.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now == nullptr || !scroll_->widget()->isAncestorOf(now) ||
        !now->window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
      return;
    }
    scroll_->ensureWidgetVisible(now, 0, kFocusMargin);
  });
  refreshOnInspectedChanges(edit_.state, *refresher_);
  refresh();
}

InspectorView::~InspectorView() = default;

bool InspectorView::isStale() const {
  return refresher_->isPending();
}

void InspectorView::refresh() {
  const InspectorContext::Kind previousKind = context_.kind;
  context_ = InspectorContext::derive(edit_.state);
  contextHeader_->setContent(InspectorContextHeader::of(context_, edit_.state),
                             panelKind_ && previousKind == context_.kind);
  printHeader_->refresh();

  // A panel belongs to one kind of context; only another kind replaces it. The placement
  // panel is handed each placement selected after, so a control under the pointer stays.
  if (panelKind_ != context_.kind) replacePanel();
  refreshPanel();
}

void InspectorView::replacePanel() {
  panelKind_ = context_.kind;
  // A sticker chosen from the list by its keys brings in another panel: the keys go on to
  // that panel's list rather than being lost with the old one.
  QWidget* const focused = QApplication::focusWidget();
  const bool listHadKeys = panel_ && qobject_cast<PlacementLayerListView*>(focused) != nullptr &&
                           panel_->isAncestorOf(focused);
  if (panel_) {
    // The outgoing placement panel sees the new context first, so a drag on its placement
    // ends now rather than when the panel is deleted.
    if (placementPanel_) placementPanel_->setContext(context_);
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
      sheetPanel_ = new SheetSettingsPanel(edit_, *store_, panelSlot_);
      panel_ = sheetPanel_;
      break;
    case InspectorContext::Kind::singlePlacement:
      placementPanel_ = new SinglePlacementPanel(edit_, *store_, panelSlot_);
      panel_ = placementPanel_;
      break;
    case InspectorContext::Kind::librarySticker:
      libraryPanel_ = new LibraryStickerPanel(edit_, *store_, panelSlot_);
      panel_ = libraryPanel_;
      break;
    case InspectorContext::Kind::multiSelect:
      multiPanel_ = new MultiSelectPanel(edit_, *store_, panelSlot_);
      panel_ = multiPanel_;
      break;
  }
  panelSlot_->layout()->addWidget(panel_);
  if (!listHadKeys) return;
  if (const QPointer<PlacementLayerListView> list = panel_->findChild<PlacementLayerListView*>()) {
    // The new panel shows on the next turn; only a shown list can take the keys.
    QTimer::singleShot(0, list, [list] { list->setFocus(Qt::OtherFocusReason); });
  }
}

void InspectorView::refreshPanel() {
  if (sheetPanel_) sheetPanel_->refresh();
  if (placementPanel_) placementPanel_->setContext(context_);
  if (multiPanel_) multiPanel_->refresh();
  if (libraryPanel_) {
    // The pane shows a fresh copy of the sticker each time, so a rename shows at once.
    if (const Sticker* sticker = edit_.state.sticker(context_.stickerID)) {
      libraryPanel_->setSticker(*sticker);
    }
  }
}

}  // namespace glimra
