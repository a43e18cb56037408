#pragma once

#include <QWidget>

#include "ui/inspector/inspector_context.h"
#include "ui/kit/refresh_once.h"

class QScrollArea;

namespace glimra {

class AppState;
class InspectorContextHeaderView;
class InspectorLayoutStore;
class InspectorPrintHeader;
class LibraryManager;
class LibraryStickerPanel;
class MultiSelectPanel;
class SheetSettingsPanel;
class SinglePlacementPanel;
class UndoManager;

// The right-hand pane of the main window: the printer header with the print button and the
// printer pill, the card that says what is being edited, then the panel for what is selected.
// Any change of what it shows marks it stale; it refreshes once per turn of the event loop,
// updating its widgets in place. A panel is made again only when the kind of context changes.
class InspectorView : public QWidget {
  Q_OBJECT

 public:
  InspectorView(AppState& state, LibraryManager& library, QWidget* parent = nullptr);
  ~InspectorView() override;

  // The window's undo manager, handed to every command that registers an undo step.
  void setUndoManager(UndoManager* undoManager);

  // Brings everything up to the state now (what the stale mark does on the next turn).
  void refresh();
  bool isStale() const { return refresher_->isPending(); }

  const InspectorContext& context() const { return context_; }
  InspectorPrintHeader* printHeader() const { return printHeader_; }
  InspectorContextHeaderView* contextHeader() const { return contextHeader_; }
  // The sheet's panel while nothing is selected, else null.
  SheetSettingsPanel* sheetPanel() const { return sheetPanel_; }
  // The panel of the one selected placement, else null.
  SinglePlacementPanel* placementPanel() const { return placementPanel_; }
  // The panel of the library sticker being inspected, else null.
  LibraryStickerPanel* libraryPanel() const { return libraryPanel_; }
  // The panel of a multiple selection, else null.
  MultiSelectPanel* multiSelectPanel() const { return multiPanel_; }
  InspectorLayoutStore& layoutStore() const { return *store_; }

 private:
  void markStale();
  void replacePanel();
  void refreshPanel();

  AppState& state_;
  LibraryManager& library_;
  UndoManager* undoManager_ = nullptr;
  InspectorLayoutStore* store_;
  QScrollArea* scroll_;
  InspectorPrintHeader* printHeader_;
  InspectorContextHeaderView* contextHeader_;
  QWidget* panelSlot_;
  QWidget* panel_ = nullptr;
  SheetSettingsPanel* sheetPanel_ = nullptr;
  SinglePlacementPanel* placementPanel_ = nullptr;
  LibraryStickerPanel* libraryPanel_ = nullptr;
  MultiSelectPanel* multiPanel_ = nullptr;
  InspectorContext context_;
  std::optional<InspectorContext::Kind> panelKind_;
  // Many fields change in one user action; one refresh follows them all.
  RefreshOnce* refresher_ = new RefreshOnce([this] { refresh(); }, this);
};

}  // namespace glimra
