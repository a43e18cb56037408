/*
 * Turns a sticker and its placement into row contents whose closures edit through the state and
 * the library, and keeps one widget per content in a scrolling list. Control enters at setContext:
 * layerRows builds fresh contents, then the widgets are matched to them by index and handed the
 * new values. The closures hold ids and small values instead of the sticker or layer they were
 * built from, and reach the state, the library and the undo manager by pointer or reference, so
 * these three must outlive the rows. A change elsewhere shows up at the next setContext.
 */
#include "ui/inspector/layers_section.h"

#include <QFileInfo>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "library/library_manager.h"
#include "platform/undo_manager.h"
#include "state/app_state.h"
#include "state/display_texts.h"
#include "ui/inspector/cut_path_actions.h"
#include "ui/inspector/cut_path_rules.h"
#include "ui/inspector/inspector_context.h"
#include "ui/inspector/layer_row.h"
#include "ui/kit/rename_prompt.h"

namespace glimra {

namespace {

using Kind = StickerCutLayer::Kind;

QString text(const std::string& value) {
  return QString::fromStdString(value);
}

// Leaves `visible`, `onDelete` and `cutBindings` unset, which is how the image row differs from a
// cut layer's row. Each closure copies `actions`: that copies the prompt, but the undo manager
// inside stays a reference.
LayerRowContent imageRow(AppState& state, LibraryManager& library, const Sticker& sticker,
                         const Placement& placement, const LayerRowActions& actions) {
  LayerRowContent row;
  row.title = text(sticker.name);
  // The recorded source name wins. Without it a sticker with no file reads "Image", and one at
  // "/a/b/cat.png" reads "cat.png".
  if (sticker.sourceFileName) {
    row.subtitle = text(*sticker.sourceFileName);
  } else if (!sticker.fileURL) {
    row.subtitle = QStringLiteral("Image");
  } else {
    row.subtitle = QFileInfo(text(*sticker.fileURL)).fileName();
  }
  row.icon = QStringLiteral("photo");
  row.iconTint = Color::themeInk();
  // A closure that does nothing, not an empty std::function, which would throw if called.
  row.action = [] {};
  const Uuid stickerID = sticker.id;
  row.onRename = [&library, actions, stickerID, name = row.title] {
    if (const auto renamed = actions.renamePrompt(name)) {
      library.renameSticker(stickerID, *renamed, &actions.undoManager);
    }
  };
  row.onReplaceImage = [&library, actions, stickerID, placementID = placement.id] {
    library.replaceImage(stickerID, placementID, &actions.undoManager);
  };
  // Settled when the row is built, so a file gained later counts from the next refresh.
  const bool hasFile = sticker.fileURL.has_value();
  row.onRemoveBackground = [&library, actions, stickerID, hasFile] {
    if (hasFile) library.removeBackground(stickerID, &actions.undoManager);
  };
  row.showRemoveBackgroundButton = hasFile;
  if (hasFile) {
    row.onFillBackground = [&library, actions, stickerID](const QColor& color) {
      // No layer is named here, while the fill of a cut layer's row passes that layer's id.
      library.fillBackground(stickerID, color, std::nullopt, &actions.undoManager);
    };
  }
  // Missing, empty or unparsable hex text leaves `sheetFillColor` unset.
  const auto& hex = state.sheetSettings().backgroundColorHex;
  if (hex && !hex->empty()) {
    if (const auto color = Color::fromHex(text(*hex))) row.sheetFillColor = color->light;
  }
  return row;
}

LayerRowContent cutLayerRow(AppState& state, LibraryManager& library, const Sticker& sticker,
                            const Placement& placement, const StickerCutLayer& layer,
                            const LayerRowActions& actions) {
  const CutLayerKindLook look = cutLayerKindLook(layer.kind);
  const Uuid stickerID = sticker.id;
  const Uuid layerID = layer.id;
  AppState* statePtr = &state;

  LayerRowContent row;
  row.title = text(layer.name);
  row.subtitle = cutLayerSummaryText(look.label, static_cast<std::int64_t>(layer.path.nodeCount()),
                                     static_cast<std::int64_t>(layer.path.subpaths.size()));
  row.icon = look.symbol;
  row.iconTint = look.tint;
  row.visible = layer.visible;
  row.setVisible = [statePtr, stickerID, layerID,
                    &undoManager = actions.undoManager](bool visible) {
    statePtr->setCutLayerVisible(stickerID, layerID, visible, &undoManager);
  };
  // With no layer selected, the first one is shown as selected: for layers A and B and no
  // selection, A's row is marked. front() has an element to return because `layer` is itself one
  // of these cut layers.
  row.selected = state.selectedCutLayerID() ? *state.selectedCutLayerID() == layerID
                                            : sticker.cutLayers.front().id == layerID;
  row.action = [statePtr, stickerID, layerID] { statePtr->selectCutLayer(layerID, stickerID); };
  // The rows are made again at every refresh (a drag, every frame): the sticker is looked up
  // when the row is deleted rather than copied into it.
  row.onDelete = [statePtr, stickerID, layerID, actions] {
    // The peel tabs go before the layer does, while the sticker passed along still has that layer.
    // It is copied because `found` points at the state's own sticker and the call works on that
    // state. If the sticker is no longer found, only this step is skipped.
    if (const Sticker* found = statePtr->sticker(stickerID)) {
      const Sticker current = *found;
      removePeelTabs(*statePtr, current, layerID, &actions.undoManager);
    }
    statePtr->deleteCutLayer(stickerID, layerID, &actions.undoManager);
  };
  row.onRename = [&library, actions, stickerID, layerID, name = row.title] {
    if (const auto renamed = actions.renamePrompt(name)) {
      library.renameCutLayer(stickerID, layerID, *renamed, &actions.undoManager);
    }
  };

  LayerRowContent::CutLayerMenuBindings menu;
  menu.perfCut = layer.perfCut;
  menu.setPerfCut = [statePtr, stickerID, layerID, actions](bool perfCut) {
    // setCutLayerPerfCut is told the sticker but not the layer, so this row's layer is selected
    // first. The kind change and the path editing below select first for the same reason.
    statePtr->selectCutLayer(layerID, stickerID);
    statePtr->setCutLayerPerfCut(perfCut, stickerID, &actions.undoManager);
  };
  menu.changeKind = [statePtr, &library, stickerID, layerID, placementID = placement.id,
                     actions](Kind kind) {
    statePtr->selectCutLayer(layerID, stickerID);
    // The sticker as it is now: selecting the layer does not change it.
    if (const Sticker* current = statePtr->sticker(stickerID)) {
      const Sticker copy = *current;
      changePathSource(*statePtr, library, copy, placementID, kind, &actions.undoManager);
    }
  };
  // Compares with the actual selection, unlike `selected` above: with nothing selected, the first
  // row is marked but its path does not count as being edited.
  menu.isEditingPath =
      state.editSession().pathEditStickerID() == stickerID && state.selectedCutLayerID() == layerID;
  menu.toggleEditPath = [statePtr, stickerID, layerID, placementID = placement.id] {
    statePtr->selectCutLayer(layerID, stickerID);
    togglePathEditing(*statePtr, stickerID, placementID);
  };
  // The title names what the click will do, and `crop` below is the matching opposite of the
  // current value. The flag belongs to the sticker, so the rows of all its cut layers carry the
  // same title.
  menu.cropTitle = sticker.cropRasterToCutLine ? QStringLiteral("Show Full Raster")
                                               : QStringLiteral("Crop to Cut Line");
  menu.cropToCutLine = [statePtr, stickerID, crop = !sticker.cropRasterToCutLine, actions] {
    statePtr->setCropToCutLine(crop, stickerID, &actions.undoManager);
  };
  if (sticker.fileURL) {
    menu.fillBackground = [&library, stickerID, layerID, actions](const QColor& color) {
      library.fillBackground(stickerID, color, layerID, &actions.undoManager);
    };
  }
  row.cutBindings = std::move(menu);
  return row;
}

}  // namespace

// Row 0 is the image and row i + 1 is cutLayers[i]; setContext hands the contents to the widgets
// in this order.
std::vector<LayerRowContent> layerRows(AppState& state, LibraryManager& library,
                                       const Sticker& sticker, const Placement& placement,
                                       const LayerRowActions& actions) {
  std::vector<LayerRowContent> rows;
  rows.push_back(imageRow(state, library, sticker, placement, actions));
  for (const StickerCutLayer& layer : sticker.cutLayers) {
    rows.push_back(cutLayerRow(state, library, sticker, placement, layer, actions));
  }
  return rows;
}

LayersSection::LayersSection(const WindowContext& edit, QWidget* parent)
    : QWidget(parent), edit_(edit) {
  auto* scroll = new QScrollArea(this);
  // Lets the scroll area size the list to its viewport, so the rows follow the section's width.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);  // its rows take the focus, not the list
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMaximumHeight(158);
  list_ = new QWidget(scroll);
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, 0, 0, 0);
  listLayout_->setSpacing(9);
  // The stretch stays the last item of the layout and takes up spare height below the rows.
  // rowWidgets and setContext both count on it being there.
  listLayout_->addStretch(1);
  scroll->setWidget(list_);
  // The rows lie on the section's own surface.
  scroll->viewport()->setAutoFillBackground(false);
  list_->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
}

std::vector<LayerRow*> LayersSection::rowWidgets() const {
  std::vector<LayerRow*> widgets;
  // Stops before the trailing stretch: with three rows count() is 4 and items 0 to 2 are read, and
  // with the stretch alone nothing is. The cast holds as long as only LayerRow widgets are put
  // ahead of the stretch.
  for (int i = 0; i + 1 < listLayout_->count(); ++i) {
    widgets.push_back(static_cast<LayerRow*>(listLayout_->itemAt(i)->widget()));
  }
  return widgets;
}

// Without both a placement and a sticker `rows_` stays empty, and the loop below then deletes all
// the row widgets.
void LayersSection::setContext(const InspectorContext& context) {
  rows_.clear();
  if (context.placement && context.sticker) {
    // The prompt is copied into the rows' closures, so it holds a QPointer, which reads null once
    // the section is destroyed, where a plain `this` would dangle.
    const QPointer<LayersSection> self(this);
    LayerRowActions actions{edit_.undoManager, [self](const QString& current) {
                              return promptForRename(current, self.data());
                            }};
    rows_ = layerRows(edit_.state, edit_.library, *context.sticker, *context.placement, actions);
  }
  // Rows are updated in place; only a change in their number adds or removes widgets.
  auto widgets = rowWidgets();
  // Deleting a widget also takes it out of the layout. Going from five rows to three deletes the
  // last two; the others stay and get new content below.
  while (widgets.size() > rows_.size()) {
    delete widgets.back();
    widgets.pop_back();
  }
  // Noted before the loop, which makes the two sizes equal.
  const bool added = widgets.size() < rows_.size();
  while (widgets.size() < rows_.size()) {
    auto* row = new LayerRow(list_);
    // The index is the stretch's current place: with two rows the stretch is item 2, so the new
    // row becomes item 2 and the stretch moves to 3.
    listLayout_->insertWidget(static_cast<int>(widgets.size()), row);
    widgets.push_back(row);
  }
  // A widget belongs to a position, not to a layer. After a layer is deleted, the widgets from its
  // place on show the layers that followed it.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    widgets[i]->setContent(rows_[i]);
  }
  // Removing rows leaves the Tab order of the others as it was, so only added rows call for this.
  if (added) placeRowsInTabOrder(widgets);
}

void LayersSection::placeRowsInTabOrder(const std::vector<LayerRow*>& rows) const {
  // A row made after the panel's other controls comes last in its window's Tab order: the
  // rows are put back where the list stands, after the control before it.
  const auto takesTab = [this](const QWidget* widget) {
    // Tests the Tab bit, which Qt::StrongFocus and Qt::WheelFocus include as well. The rows
    // themselves are left out, since one of them cannot serve as the control before the list.
    return (widget->focusPolicy() & Qt::TabFocus) && !list_->isAncestorOf(widget);
  };
  // The focus chain is a ring, so walking back from the list ends either at a control that takes
  // Tab or at the list again. In the second case there is nothing to anchor to and the order is
  // left alone.
  QWidget* before = list_->previousInFocusChain();
  while (before != list_ && !takesTab(before)) before = before->previousInFocusChain();
  if (before == list_) return;
  // Links old and new rows alike into one run: with control X and rows A and B, the calls are X to
  // A, then A to B.
  for (LayerRow* row : rows) {
    QWidget::setTabOrder(before, row);
    before = row;
  }
}

}  // namespace glimra
