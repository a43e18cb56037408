#pragma once

#include <QWidget>

#include "ui/inspector/inspector_context.h"
#include "ui/kit/window_context.h"

class QScrollArea;

namespace glimra {

class InspectorContextHeaderView;
class InspectorLayoutStore;
class InspectorPrintHeader;
class LibraryStickerPanel;
class MultiSelectPanel;
class RefreshOnce;
class SheetSettingsPanel;
class SinglePlacementPanel;

// The right-hand pane of the main window: the printer header with the print button and the
// printer pill, the card that says what is being edited, then the panel for what is selected.
// It is the only part of the inspector that listens to the state: any change of what it shows
// marks it stale, and once per turn of the event loop it derives the context and hands it
// down, updating its widgets in place. A panel is made again only when the kind of context
// changes. Every control acts through `edit`, which must outlive the view.
class InspectorView : public QWidget {
  Q_OBJECT

 public:
  explicit InspectorView(const WindowContext& edit, QWidget* parent = nullptr);
  ~InspectorView() override;

  // Brings everything up to the state now (what the stale mark does on the next turn).
  void refresh();
  bool isStale() const;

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
  void replacePanel();
  void refreshPanel();

  WindowContext edit_;
  RefreshOnce* refresher_;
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
};

}  // namespace glimra
