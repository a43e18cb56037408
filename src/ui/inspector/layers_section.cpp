#include "ui/inspector/layers_section.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "library/library_manager.h"
#include "platform/undo_manager.h"
#include "state/app_state.h"
#include "state/display_texts.h"
#include "ui/inspector/cut_path_actions.h"
#include "ui/inspector/cut_path_rules.h"
#include "ui/inspector/placement_section_refresh.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/refresh_once.h"
#include "ui/kit/rename_prompt.h"
#include "ui/kit/symbol_image.h"

namespace glimra {

namespace {

using Kind = StickerCutLayer::Kind;

QString text(const std::string& value) {
  return QString::fromStdString(value);
}

LayerRowContent imageRow(AppState& state, LibraryManager& library, const Sticker& sticker,
                         const Placement& placement, const LayerRowActions& actions) {
  LayerRowContent row;
  row.title = text(sticker.name);
  if (sticker.sourceFileName) {
    row.subtitle = text(*sticker.sourceFileName);
  } else if (!sticker.fileURL) {
    row.subtitle = QStringLiteral("Image");
  } else {
    row.subtitle = QFileInfo(text(*sticker.fileURL)).fileName();
  }
  row.icon = QStringLiteral("photo");
  row.iconTint = Color::themeInk();
  row.action = [] {};
  const Uuid stickerID = sticker.id;
  row.onRename = [&library, actions, stickerID, name = row.title] {
    if (const auto renamed = actions.renamePrompt(name)) {
      library.renameSticker(stickerID, *renamed, actions.undoManager());
    }
  };
  row.onReplaceImage = [&library, actions, stickerID, placementID = placement.id] {
    library.replaceImage(stickerID, placementID, actions.undoManager());
  };
  const bool hasFile = sticker.fileURL.has_value();
  row.onRemoveBackground = [&library, actions, stickerID, hasFile] {
    if (hasFile) library.removeBackground(stickerID, actions.undoManager());
  };
  row.showRemoveBackgroundButton = hasFile;
  if (hasFile) {
    row.onFillBackground = [&library, actions, stickerID](const QColor& color) {
      library.fillBackground(stickerID, color, std::nullopt, actions.undoManager());
    };
  }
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
  row.setVisible = [statePtr, stickerID, layerID](bool visible) {
    statePtr->setCutLayerVisible(stickerID, layerID, visible);
  };
  row.selected = state.selectedCutLayerID() ? *state.selectedCutLayerID() == layerID
                                            : sticker.cutLayers.front().id == layerID;
  row.action = [statePtr, stickerID, layerID] { statePtr->selectCutLayer(layerID, stickerID); };
  row.onDelete = [statePtr, sticker, layerID, actions] {
    removePeelTabs(*statePtr, sticker, layerID, actions.undoManager());
    statePtr->deleteCutLayer(sticker.id, layerID, actions.undoManager());
  };
  row.onRename = [&library, actions, stickerID, layerID, name = row.title] {
    if (const auto renamed = actions.renamePrompt(name)) {
      library.renameCutLayer(stickerID, layerID, *renamed, actions.undoManager());
    }
  };

  LayerRowContent::CutLayerMenu menu;
  menu.perfCut = layer.perfCut;
  menu.setPerfCut = [statePtr, stickerID, layerID, actions](bool perfCut) {
    statePtr->selectCutLayer(layerID, stickerID);
    statePtr->setCutLayerPerfCut(perfCut, stickerID, actions.undoManager());
  };
  menu.changeKind = [statePtr, &library, stickerID, layerID, placementID = placement.id,
                     actions](Kind kind) {
    statePtr->selectCutLayer(layerID, stickerID);
    // The sticker as it is now: selecting the layer does not change it.
    if (const Sticker* current = statePtr->sticker(stickerID)) {
      const Sticker copy = *current;
      changePathSource(*statePtr, library, copy, placementID, kind, actions.undoManager());
    }
  };
  menu.isEditingPath =
      state.pathEditStickerID() == stickerID && state.selectedCutLayerID() == layerID;
  menu.toggleEditPath = [statePtr, stickerID, layerID, placementID = placement.id] {
    statePtr->selectCutLayer(layerID, stickerID);
    togglePathEditing(*statePtr, stickerID, placementID);
  };
  menu.cropTitle = sticker.cropRasterToCutLine ? QStringLiteral("Show Full Raster")
                                               : QStringLiteral("Crop to Cut Line");
  menu.cropToCutLine = [statePtr, stickerID, crop = !sticker.cropRasterToCutLine, actions] {
    statePtr->setCropToCutLine(crop, stickerID, actions.undoManager());
  };
  if (sticker.fileURL) {
    menu.fillBackground = [&library, stickerID, layerID, actions](const QColor& color) {
      library.fillBackground(stickerID, color, layerID, actions.undoManager());
    };
  }
  row.cutMenu = std::move(menu);
  return row;
}

// One row of the list: icon, name and summary, its small buttons and its menu.
class LayerRowView : public QWidget {
 public:
  explicit LayerRowView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 5, 8, 5);
    layout->setSpacing(4);
    icon_ = new QLabel(this);
    icon_->setFixedWidth(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    title_ = new QLabel(this);
    title_->setFont(systemFont(11, QFont::DemiBold));
    title_->setWordWrap(true);
    subtitle_ = new QLabel(this);
    subtitle_->setFont(monoFont(9, QFont::Normal));
    subtitle_->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    layout->addWidget(icon_);
    layout->addLayout(texts, 1);
    removeBackground_ = iconButton(layout);
    visibility_ = iconButton(layout);
    delete_ = iconButton(layout);
    connect(removeBackground_, &QToolButton::clicked, this, [this] {
      if (content_.onRemoveBackground) content_.onRemoveBackground();
    });
    connect(visibility_, &QToolButton::clicked, this, [this] {
      if (content_.visible && content_.setVisible) content_.setVisible(!*content_.visible);
    });
    connect(delete_, &QToolButton::clicked, this, [this] {
      if (content_.onDelete) content_.onDelete();
    });
  }

  void setContent(const LayerRowContent& content) {
    content_ = content;
    const bool hidden = content.visible && !*content.visible;
    const Color tint =
        hidden ? Color::themeTextMuted() : content.iconTint.value_or(Color::cmyMagenta());
    icon_->setPixmap(QPixmap::fromImage(
        symbolImage(content.icon, 11, tint.resolved(appearanceOf(*this)), devicePixelRatioF())));
    title_->setText(content.title);
    subtitle_->setText(content.subtitle);
    setButton(removeBackground_,
              content.showRemoveBackgroundButton && content.onRemoveBackground != nullptr,
              QStringLiteral("person.and.background.dotted"), QStringLiteral("Remove Background"));
    setButton(visibility_, content.visible.has_value(),
              content.visible.value_or(true) ? QStringLiteral("eye.fill")
                                             : QStringLiteral("eye.slash.fill"),
              content.visible.value_or(true) ? QStringLiteral("Hide") : QStringLiteral("Show"));
    setButton(delete_, content.onDelete != nullptr, QStringLiteral("trash"),
              QStringLiteral("Delete"));
    update();
  }

  // The row's context menu, filled from its content.
  void fillMenu(QMenu& menu) const {
    const LayerRowContent& c = content_;
    if (c.onRename)
      menu.addAction(symbolIcon(QStringLiteral("pencil")), QStringLiteral("Rename…"), c.onRename);
    if (c.onRemoveBackground) {
      menu.addAction(symbolIcon(QStringLiteral("person.and.background.dotted")),
                     QStringLiteral("Remove Background"), c.onRemoveBackground);
    }
    if (c.onReplaceImage) {
      menu.addAction(symbolIcon(QStringLiteral("photo.on.rectangle")),
                     QStringLiteral("Replace Image…"), c.onReplaceImage);
    }
    if (c.onFillBackground) addFillMenu(menu, c.onFillBackground, c.sheetFillColor);
    if (c.cutMenu) {
      const auto& cut = *c.cutMenu;
      menu.addAction(symbolIcon(cut.perfCut ? QStringLiteral("scissors")
                                            : QStringLiteral("scissors.badge.ellipsis")),
                     cut.perfCut ? QStringLiteral("Kiss-cut") : QStringLiteral("Perf-cut"),
                     [set = cut.setPerfCut, value = !cut.perfCut] { set(value); });
      QMenu* kinds = menu.addMenu(QStringLiteral("Change Cut Type"));
      const std::pair<const char*, Kind> items[] = {{"Trace", Kind::imageTrace},
                                                    {"SVG", Kind::svg},
                                                    {"Rectangle", Kind::rectangle},
                                                    {"Ellipse", Kind::ellipse}};
      for (const auto& [title, kind] : items) {
        kinds->addAction(QString::fromLatin1(title),
                         [change = cut.changeKind, chosen = kind] { change(chosen); });
      }
      menu.addAction(
          symbolIcon(cut.isEditingPath ? QStringLiteral("checkmark.circle")
                                       : QStringLiteral("pencil.and.outline")),
          cut.isEditingPath ? QStringLiteral("Done Editing") : QStringLiteral("Edit Path"),
          cut.toggleEditPath);
      if (cut.fillBackground) addFillMenu(menu, cut.fillBackground, std::nullopt);
      if (cut.cropToCutLine) {
        menu.addAction(symbolIcon(QStringLiteral("crop")), cut.cropTitle, cut.cropToCutLine);
      }
      menu.addSeparator();
    }
    if (c.visible && c.setVisible) {
      const bool shown = *c.visible;
      menu.addAction(symbolIcon(shown ? QStringLiteral("eye.slash") : QStringLiteral("eye")),
                     shown ? QStringLiteral("Hide") : QStringLiteral("Show"),
                     [set = c.setVisible, shown] { set(!shown); });
    }
    if (c.onDelete) {
      menu.addSeparator();
      menu.addAction(symbolIcon(QStringLiteral("trash")), QStringLiteral("Delete"), c.onDelete);
    }
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        content_.action) {
      content_.action();
    }
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    QMenu menu(this);
    fillMenu(menu);
    if (!menu.isEmpty()) menu.exec(event->globalPos());
  }
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }
  void paintEvent(QPaintEvent*) override {
    const bool hovered = underMouse();
    if (!content_.selected && !hovered) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance look = appearanceOf(*this);
    const QColor magenta = Color::cmyMagenta().resolved(look);
    QColor fill = content_.selected ? magenta : Color::themeSurface().resolved(look);
    fill.setAlphaF(content_.selected ? 0.16 : 0.42);
    QColor border = magenta;
    border.setAlphaF(content_.selected ? 0.7 : 0.24);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
  }

 private:
  QToolButton* iconButton(QHBoxLayout* layout) {
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setFixedSize(20, 20);
    button->setIconSize(QSize(11, 11));
    layout->addWidget(button);
    return button;
  }
  static void setButton(QToolButton* button, bool shown, const QString& symbol,
                        const QString& help) {
    button->setVisible(shown);
    button->setIcon(symbolIcon(symbol));
    button->setToolTip(help);
  }
  static void addFillMenu(QMenu& menu, const std::function<void(const QColor&)>& fill,
                          const std::optional<QColor>& sheetColor) {
    QMenu* sub = menu.addMenu(symbolIcon(QStringLiteral("paintpalette.fill")),
                              QStringLiteral("Fill Background"));
    sub->addAction(QStringLiteral("Black"), [fill] { fill(QColor(0, 0, 0)); });
    sub->addAction(QStringLiteral("White"), [fill] { fill(QColor(255, 255, 255)); });
    if (sheetColor)
      sub->addAction(QStringLiteral("Sheet Color"), [fill, c = *sheetColor] { fill(c); });
  }

  LayerRowContent content_;
  QLabel* icon_;
  QLabel* title_;
  QLabel* subtitle_;
  QToolButton* removeBackground_;
  QToolButton* visibility_;
  QToolButton* delete_;
};

}  // namespace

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

LayersSection::LayersSection(AppState& state, LibraryManager& library, QWidget* parent)
    : QWidget(parent), state_(state), library_(library) {
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMaximumHeight(158);
  list_ = new QWidget(scroll);
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, 0, 0, 0);
  listLayout_->setSpacing(9);
  listLayout_->addStretch(1);
  scroll->setWidget(list_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);

  refresher_ = new RefreshOnce([this] { refresh(); }, this);
  refreshOnPlacementChanges(state_, *refresher_);
  refresh();
}

void LayersSection::setUndoManager(UndoManager* undoManager) {
  undoManager_ = undoManager;
}

std::vector<QWidget*> LayersSection::rowWidgets() const {
  std::vector<QWidget*> widgets;
  for (int i = 0; i + 1 < listLayout_->count(); ++i) {
    widgets.push_back(listLayout_->itemAt(i)->widget());
  }
  return widgets;
}

void LayersSection::refresh() {
  rows_.clear();
  if (state_.selection().size() == 1) {
    const Uuid id = *state_.selection().begin();
    for (const Placement& placement : state_.placements()) {
      if (placement.id != id) continue;
      if (const Sticker* sticker = state_.sticker(placement.stickerID)) {
        const QPointer<LayersSection> self(this);
        LayerRowActions actions{
            [self] { return self ? self->undoManager_.data() : nullptr; },
            [self](const QString& current) { return promptForRename(current, self.data()); }};
        rows_ = layerRows(state_, library_, *sticker, placement, actions);
      }
      break;
    }
  }
  // Rows are updated in place; only a change in their number adds or removes widgets.
  auto widgets = rowWidgets();
  while (widgets.size() > rows_.size()) {
    delete widgets.back();
    widgets.pop_back();
  }
  while (widgets.size() < rows_.size()) {
    auto* row = new LayerRowView(list_);
    listLayout_->insertWidget(static_cast<int>(widgets.size()), row);
    widgets.push_back(row);
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    static_cast<LayerRowView*>(widgets[i])->setContent(rows_[i]);
  }
}

}  // namespace glimra
