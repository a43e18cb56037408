/*
 * Builds the cut path controls once and then keeps them in step with the placement in view. State
 * flows in through setContext(), which stores the ids and the active layer and sets the controls
 * from them. User edits flow out from a control's signal, through subject() or the stored ids, to
 * AppState's commands. Margin and radius drags change the layer live and commit at their end, so a
 * drag must be closed before the ids move on or the section goes away. Union waits for its trace
 * in a coroutine that may outlive the section.
 */
#include "ui/inspector/cut_path_section.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "library/library_manager.h"
#include "platform/undo_manager.h"
#include "state/app_state.h"
#include "state/placement_index.h"
#include "ui/inspector/cut_path_actions.h"
#include "ui/inspector/cut_path_rules.h"
#include "ui/inspector/inspector_context.h"
#include "ui/inspector/inspector_row.h"
#include "ui/inspector/peel_tab_section.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/glim_button.h"
#include "ui/kit/glim_control_style.h"
#include "ui/kit/glim_menu_button.h"
#include "ui/kit/glim_picker.h"
#include "ui/kit/glim_toggle.h"
#include "ui/kit/inspector_slider.h"
#include "ui/kit/symbol_image.h"
#include "ui/kit/themed_label.h"

namespace glimra {

namespace {

using Kind = StickerCutLayer::Kind;

// The order here is the order of the picker's options.
constexpr Kind kKinds[] = {Kind::imageTrace, Kind::svg, Kind::rectangle, Kind::ellipse};

// No range check: the picker's options are made from kKinds, so the int converts back to the kind
// it came from.
Kind kindOf(const QVariant& value) {
  return static_cast<Kind>(value.toInt());
}

// What the PATH TYPE picker shows: the active layer's kind, image trace without a layer.
QVariant pathTypeOf(const std::optional<ActiveCutLayerInfo>& layer) {
  return static_cast<int>(layer ? layer->kind : Kind::imageTrace);
}

GlimButton* toolButton(const QString& text, const QString& symbol, const QString& help,
                       QWidget* parent) {
  auto* button =
      new GlimButton(text, GlimControlWidth::flexible(), GlimControlStyle::orange(), true, parent);
  button->setIcon(symbolIcon(symbol));
  button->setToolTip(help);
  return button;
}

// The warning under the path tools: orange text on a faint orange rounded box.
class PathEditingHint : public QWidget {
 public:
  explicit PathEditingHint(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    auto* icon = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 10,
                                Color::signalOrange(), this);
    auto* text = new QLabel(QStringLiteral("Editable nodes show the source path. The faded "
                                           "outline shows the final cut with active modifiers. "
                                           "Click Bake Path to commit it."),
                            this);
    text->setWordWrap(true);
    text->setFont(systemFont(10, QFont::Medium));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, Color::signalOrange().resolved(appearanceOf(*this)));
    text->setPalette(palette);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor orange = Color::signalOrange().resolved(appearanceOf(*this));
    QPainterPath shape;
    // The pen is 0.7 wide and centred on the path, so an inset of half that, 0.35, keeps the whole
    // stroke inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.35, 0.35, -0.35, -0.35), 8, 8);
    QColor fill = orange;
    fill.setAlphaF(0.08);
    QColor stroke = orange;
    stroke.setAlphaF(0.3);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(stroke, 0.7));
    painter.drawPath(shape);
  }
};

}  // namespace

// Makes each control and its connection a single time. The handlers read the ids when they fire
// rather than when they are connected, so the same connections serve whichever placement is shown
// later, and do nothing while there is none.
CutPathSection::CutPathSection(const WindowContext& edit, QWidget* parent)
    : QWidget(parent),
      state_(edit.state),
      library_(edit.library),
      undoManager_(edit.undoManager),
      content_(new QWidget(this)) {
  // The controls sit in content_ and not directly in the section, so setContext() can hide them
  // all with one call.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(content_);
  auto* layout = new QVBoxLayout(content_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);

  // PATH TYPE
  layout->addWidget(new InspectorSubheader(QStringLiteral("PATH TYPE"), content_));
  std::vector<QVariant> kinds;
  // Kinds travel through the picker as ints inside a QVariant; kindOf() turns them back, and
  // pathTypeOf() must produce the same form for a selection to match.
  for (const Kind kind : kKinds) kinds.emplace_back(static_cast<int>(kind));
  pathType_ = new GlimPicker(
      static_cast<int>(Kind::imageTrace), kinds, std::nullopt, std::nullopt,
      GlimControlWidth::flexible(), GlimControlStyle::magenta(),
      [](const QVariant& option) { return cutLayerKindLook(kindOf(option)).tint; },
      [](const QVariant& option, bool) { return cutLayerKindLook(kindOf(option)).label; },
      content_);
  layout->addWidget(pathType_);
  connect(pathType_, &GlimPicker::selectionEdited, this,
          [this](const QVariant& option) { selectPathType(kindOf(option)); });

  // Outline switches
  outlineRow_ = new QWidget(content_);
  auto* outlineLayout = new QHBoxLayout(outlineRow_);
  outlineLayout->setContentsMargins(0, 0, 0, 0);
  outlineLayout->setSpacing(12);
  singleOutline_ =
      new GlimToggle(false, QStringLiteral("Single outline"), std::nullopt,
                     GlimControlWidth::fixed(44), GlimControlStyle::green(), true, outlineRow_);
  singleOutline_->setToolTip(QStringLiteral(
      "Wrap all objects in one rounded sticker outline instead of cutting each separately."));
  crop_ = new GlimToggle(false, QStringLiteral("Crop to cut"), std::nullopt,
                         GlimControlWidth::fixed(44), GlimControlStyle::green(), true, outlineRow_);
  crop_->setToolTip(QStringLiteral(
      "Hide raster art outside the cut path with a small bleed for cutter calibration."));
  outlineLayout->addWidget(singleOutline_);
  outlineLayout->addWidget(crop_);
  outlineLayout->addStretch(1);
  layout->addWidget(outlineRow_);
  connect(singleOutline_, &GlimToggle::isOnEdited, this, [this](bool on) {
    if (stickerID_) state_.setSingleOutline(on, *stickerID_, std::nullopt, &undoManager_);
  });
  connect(crop_, &GlimToggle::isOnEdited, this, [this](bool on) {
    if (stickerID_) state_.setCropToCutLine(on, *stickerID_, &undoManager_);
  });

  // Margin and radius
  margin_ = new InspectorSlider(0, {-10, 10}, QStringLiteral("mm"), QStringLiteral("%.1f"),
                                Color::cmyMagenta());
  // The radius starts at 0, whereas the margin above runs from -10 to 10 and may be negative.
  radius_ = new InspectorSlider(0, {0, 50}, QStringLiteral("mm"), QStringLiteral("%.1f"),
                                Color::cmyMagenta());
  marginRow_ = new InspectorRow(QStringLiteral("Margin"), 58, margin_, content_);
  radiusRow_ = new InspectorRow(QStringLiteral("Radius"), 58, radius_, content_);
  layout->addWidget(marginRow_);
  layout->addWidget(radiusRow_);
  // Live values go to the state without the undo manager. The undo step comes from the commit when
  // the drag ends, otherwise each movement of the slider would need its own.
  connect(margin_, &InspectorSlider::valueEdited, this, [this](double value) {
    if (stickerID_) state_.setActiveCutLayerMargin(*stickerID_, value);
  });
  connect(radius_, &InspectorSlider::valueEdited, this, [this](double value) {
    if (stickerID_) state_.setActiveCutLayerCornerRadius(*stickerID_, value);
  });
  // The flag is true when the drag begins and false when it ends; the begin call must come first,
  // as it saves the value that the end call commits against.
  connect(margin_, &InspectorSlider::editingChanged, this,
          [this](bool begins) { begins ? beginMarginDrag() : endMarginDrag(); });
  connect(radius_, &InspectorSlider::editingChanged, this,
          [this](bool begins) { begins ? beginRadiusDrag() : endRadiusDrag(); });

  // Add Path and Edit Path
  auto* grid = new QWidget(content_);
  auto* gridLayout = new QGridLayout(grid);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout->setHorizontalSpacing(8);
  gridLayout->setVerticalSpacing(8);
  addPath_ = new GlimMenuButton(QStringLiteral("Add Path"), GlimControlWidth::flexible(),
                                GlimControlStyle::green(), true, grid);
  addPath_->setIcon(symbolIcon(QStringLiteral("plus")));
  const struct {
    const char* text;
    const char* symbol;
    Kind kind;
  } addItems[] = {{"Image Trace", "wand.and.stars", Kind::imageTrace},
                  {"Load SVG", "square.and.arrow.down", Kind::svg},
                  {"Rectangle", "rectangle", Kind::rectangle},
                  {"Ellipse", "circle", Kind::ellipse}};
  for (const auto& item : addItems) {
    QAction* action = addPath_->menu()->addAction(symbolIcon(QString::fromLatin1(item.symbol)),
                                                  QString::fromLatin1(item.text));
    // The kind is copied into the handler because the item table is local to the constructor and
    // gone when the menu is used.
    connect(action, &QAction::triggered, this, [this, kind = item.kind] {
      // Looked up at the click. The subject is a copy, so the sticker passed on stays valid while
      // the SVG panel is open.
      if (const auto current = subject()) {
        addCutLayer(state_, current->sticker, current->placement.id, kind, &undoManager_);
      }
    });
  }
  // Two buttons, since a button's style is fixed: magenta to start editing, cyan to end it.
  GlimControlStyle cyan = GlimControlStyle::magenta();
  // The style is a separate copy, so this tint leaves editPath_ magenta.
  cyan.tint = Color::cmyCyan();
  editPath_ = new GlimButton(QStringLiteral("Edit Path"), GlimControlWidth::flexible(),
                             GlimControlStyle::magenta(), true, grid);
  editPath_->setIcon(symbolIcon(QStringLiteral("pencil.and.outline")));
  doneEditing_ = new GlimButton(QStringLiteral("Done Editing"), GlimControlWidth::flexible(), cyan,
                                true, grid);
  doneEditing_->setIcon(symbolIcon(QStringLiteral("checkmark.circle.fill")));
  gridLayout->addWidget(addPath_, 0, 0);
  gridLayout->addWidget(editPath_, 0, 1);
  // Shares its cell with editPath_; setContext() shows one and hides the other, so the grid does
  // not shift when editing starts or ends.
  gridLayout->addWidget(doneEditing_, 0, 1);
  gridLayout->setColumnMinimumWidth(0, 10);
  gridLayout->setColumnMinimumWidth(1, 10);
  layout->addWidget(grid);
  // Both buttons run the same toggle, since togglePathEditing() goes by the edit session and not
  // by which button was pressed.
  for (GlimButton* button : {editPath_, doneEditing_}) {
    connect(button, &QAbstractButton::clicked, this, [this] {
      if (stickerID_ && placementID_) togglePathEditing(state_, *stickerID_, *placementID_);
    });
  }

  // Path tools, shown while the sticker's path is edited
  toolsRow_ = new QWidget(content_);
  auto* toolsLayout = new QVBoxLayout(toolsRow_);
  toolsLayout->setContentsMargins(0, 0, 0, 0);
  toolsLayout->setSpacing(8);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  bake_ = toolButton(QStringLiteral("Bake Path"), QStringLiteral("arrow.down.to.line.compact"),
                     QStringLiteral("Fold the active path modifiers into the cut path and reset "
                                    "them."),
                     toolsRow_);
  union_ = toolButton(QStringLiteral("Union"), QStringLiteral("square.stack.3d.up.fill"),
                      QStringLiteral("Merge all visible cut paths into one combined outline."),
                      toolsRow_);
  smooth_ =
      toolButton(QStringLiteral("Smooth"), QStringLiteral("scribble.variable"),
                 QStringLiteral("Round the cut path's corners for a smoother cut."), toolsRow_);
  buttons->addWidget(bake_);
  buttons->addWidget(union_);
  buttons->addWidget(smooth_);
  toolsLayout->addLayout(buttons);
  hint_ = new PathEditingHint(toolsRow_);
  toolsLayout->addWidget(hint_);
  layout->addWidget(toolsRow_);
  connect(bake_, &QAbstractButton::clicked, this, [this] {
    const auto current = subject();
    if (!current) return;
    // Bake passes the size in millimetres, the unit in which margin and radius are set.
    const Size size = current->placement.sizeMM();
    // Runs on by itself: the state looks the layer up again when the trace returns.
    state_.bakeCutPath(current->sticker.id, size.width, size.height, &undoManager_);
  });
  connect(union_, &QAbstractButton::clicked, this, [this] { startUnion(); });
  connect(smooth_, &QAbstractButton::clicked, this, [this] {
    if (stickerID_) state_.smoothCutPaths(*stickerID_, &undoManager_);
  });

  // CUT
  cutGroup_ = new QWidget(content_);
  auto* cutLayout = new QVBoxLayout(cutGroup_);
  cutLayout->setContentsMargins(0, 0, 0, 0);
  cutLayout->setSpacing(10);
  cutLayout->addWidget(new InspectorSubheader(QStringLiteral("CUT"), cutGroup_));
  // The option values are the layer's perfCut flag itself: false is Kiss-cut and true is Perf-cut,
  // so setContext() can pass the flag straight in as the selection.
  cutPicker_ = new GlimPicker(
      false, {QVariant(false), QVariant(true)}, std::nullopt, std::nullopt,
      GlimControlWidth::flexible(), GlimControlStyle::magenta(),
      [](const QVariant& option) {
        return option.toBool() ? Color::signalGreen() : Color::cmyMagenta();
      },
      [](const QVariant& option, bool) {
        return option.toBool() ? QStringLiteral("Perf-cut") : QStringLiteral("Kiss-cut");
      },
      cutGroup_);
  peelTabToggle_ =
      new GlimToggle(false, QStringLiteral("Peel Tab"), std::nullopt, GlimControlWidth::fixed(44),
                     GlimControlStyle::green(), true, cutGroup_);
  auto* cutRow = new QHBoxLayout;
  cutRow->setSpacing(8);
  cutRow->addWidget(cutPicker_, 1);
  cutRow->addWidget(peelTabToggle_);
  cutLayout->addLayout(cutRow);
  // The handler can refuse: when another layer holds the tab it puts the switch back instead of
  // changing the state.
  connect(peelTabToggle_, &GlimToggle::isOnEdited, this, &CutPathSection::setPeelTabOn);
  peelTabNote_ = new QLabel(QStringLiteral("A peel tab needs a single outline and only one peel "
                                           "tab is allowed per sticker."),
                            cutGroup_);
  peelTabNote_->setWordWrap(true);
  peelTabNote_->setFont(systemFont(10, QFont::Normal));
  peelTabNote_->setForegroundRole(QPalette::PlaceholderText);
  cutLayout->addWidget(peelTabNote_);
  peelTab_ = new PeelTabSection(edit, cutGroup_);
  cutLayout->addWidget(peelTab_);
  layout->addWidget(cutGroup_);
  connect(cutPicker_, &GlimPicker::selectionEdited, this, [this](const QVariant& option) {
    // Applied on the next turn: the change may bring up the knife-pressure warning, which
    // must not open while the picker is still handling the press.
    QTimer::singleShot(0, this, [this, perfCut = option.toBool()] {
      // The section is the timer's context object, so the call is dropped if the section is
      // destroyed first. The sticker id is read on that later turn, and an emptied section changes
      // nothing.
      if (stickerID_) state_.setCutLayerPerfCut(perfCut, *stickerID_, &undoManager_);
    });
  });
  // Nothing is shown until setContext() brings a placement together with its sticker.
  content_->setVisible(false);
}

CutPathSection::~CutPathSection() {
  // Going away mid-drag ends the drag: its one undo step, and the tabs back.
  if (marginDragStart_) endMarginDrag();
  // Both commits go through state_ and undoManager_, so these must still be alive when the section
  // is destroyed.
  if (cornerRadiusDragStart_) endRadiusDrag();
}

GlimButton* CutPathSection::editPathButton() const {
  // Asks about visibility relative to content_, so the answer does not depend on whether the
  // section or its window is on screen at the moment.
  return doneEditing_->isVisibleTo(content_) ? doneEditing_ : editPath_;
}

// Looks the placement and its sticker up afresh and returns copies, so that a caller can go on
// using them while its own commands change the state. Empty when no placement is set or when
// either of the two no longer exists.
std::optional<CutPathSection::Subject> CutPathSection::subject() const {
  if (!placementID_) return std::nullopt;
  const Placement* placement = findPlacement(state_, *placementID_);
  const Sticker* sticker = placement ? state_.sticker(placement->stickerID) : nullptr;
  if (!sticker) return std::nullopt;
  return Subject{*placement, *sticker};
}

// Runs again for each refresh, not just for a new selection. It works in a fixed order: close
// drags of the old subject, take over the ids, then set the controls from top to bottom, leaving
// early where there is no placement or no layer.
void CutPathSection::setContext(const InspectorContext& context) {
  const bool shown = context.placement && context.sticker;
  const std::optional<Uuid> placementID =
      shown ? std::optional<Uuid>(context.placement->id) : std::nullopt;
  // Losing the placement counts as a change too, since an empty id differs from a set one. A
  // refresh of the same placement leaves a drag running.
  if (placementID != placementID_) {
    // Another subject: a drag on the old one ends here.
    if (marginDragStart_) endMarginDrag();
    if (cornerRadiusDragStart_) endRadiusDrag();
  }
  // The ids may change only after the drags have ended: endRadiusDrag() commits to stickerID_ and
  // would otherwise write the old radius to the new sticker.
  placementID_ = placementID;
  stickerID_ = shown ? std::optional<Uuid>(context.sticker->id) : std::nullopt;
  content_->setVisible(shown);
  if (!shown) {
    // Clearing the layer matters beyond the display: setPeelTabOn() and the two begin-drag methods
    // test it before they act.
    layer_.reset();
    peelTab_->setPlacement(std::nullopt);
    return;
  }
  const Sticker& sticker = *context.sticker;
  const Placement& placement = *context.placement;
  layer_ = context.activeLayer;
  const bool hasLayer = layer_.has_value();

  pathType_->setSelection(pathTypeOf(layer_));

  const OutlineToggles toggles = outlineToggles(sticker, layer_);
  // The row goes as a whole when neither switch applies, so that no empty gap is left between its
  // neighbours.
  outlineRow_->setVisible(toggles.any());
  singleOutline_->setVisible(toggles.singleOutline);
  singleOutline_->setIsOn(hasLayer && layer_->mergeSingleOutline);
  crop_->setVisible(toggles.cropToCut);
  crop_->setIsOn(sticker.cropRasterToCutLine);

  marginRow_->setVisible(hasLayer);
  radiusRow_->setVisible(hasLayer);
  // Without a layer the sliders keep their old values, which is harmless because their rows were
  // just hidden.
  if (hasLayer) {
    margin_->setValue(layer_->cutMarginMM);
    radius_->setValue(layer_->cornerRadiusMM);
  }

  // The edit session names a sticker and not a placement, so another placement of the same sticker
  // also shows Done Editing and the tools.
  const bool editing = state_.editSession().pathEditStickerID() == sticker.id;
  editPath_->setEnabled(hasLayer);
  doneEditing_->setEnabled(hasLayer);
  // The two take each other's place, and the keys go with it: hidden with the keys, a button
  // would hand them on to the next control.
  GlimButton* const standing = editing ? doneEditing_ : editPath_;
  GlimButton* const hidden = editing ? editPath_ : doneEditing_;
  // Must be read before any visibility changes, because hiding the button moves the focus away and
  // the answer would be lost.
  const bool hadKeys = hidden->hasFocus();
  standing->setVisible(true);
  if (hadKeys) standing->setFocus(Qt::OtherFocusReason);
  hidden->setVisible(false);

  toolsRow_->setVisible(editing);
  bake_->setEnabled(canBakePath(layer_));
  // The running flag takes part here as well, so a refresh in the middle of a trace does not
  // enable Union again.
  union_->setEnabled(canUnionPaths(sticker, layer_, unionInProgress_));
  smooth_->setEnabled(hasLayer);
  // The hint offsets the whole path: only worth it while the tools are shown.
  hint_->setVisible(editing && showsPathEditingHint(layer_, state_.activeCutPath(sticker),
                                                    placement, activeMargin_));

  // The whole CUT group depends on a layer, and the code after the early return relies on layer_
  // being set.
  cutGroup_->setVisible(hasLayer);
  if (!hasLayer) {
    peelTab_->setPlacement(std::nullopt);
    return;
  }
  cutPicker_->setSelection(layer_->perfCut);
  const PeelTabFacts facts = peelTabFacts(sticker, placement, *layer_);
  // A kiss-cut layer hides the switch, the note and the tab's own controls, but a stored tab is
  // left as it is here.
  peelTabToggle_->setVisible(layer_->perfCut);
  peelTabToggle_->setEnabled(facts.allowed);
  peelTabToggle_->setToolTip(peelTabHelp(facts, *layer_));
  peelTabToggle_->setIsOn(facts.onActiveLayer);
  peelTabNote_->setVisible(layer_->perfCut && !facts.allowed);
  // The tab's controls need both conditions. On a perf-cut layer where the tab is not allowed, the
  // switch is greyed out, the note appears and the controls get no placement.
  const bool tabHere = layer_->perfCut && facts.onActiveLayer;
  peelTab_->setPlacement(tabHere ? std::optional<Placement>(placement) : std::nullopt);
}

// Turns a press of the switch into a stored tab or its removal. The placement comes from the
// state, while the layer is the one from the last setContext().
void CutPathSection::setPeelTabOn(bool on) {
  const auto current = subject();
  if (!current || !layer_) return;
  const Uuid placementID = current->placement.id;
  if (!on) {
    // Off removes the tab, not merely disables it.
    state_.setPeelTab(placementID, std::nullopt, std::nullopt, &undoManager_);
    return;
  }
  // Gives back the old size and position if the placement has a tab, even a disabled one, else a
  // fresh size. The layer id is stored along with the tab to say where it sits.
  if (const auto tab = peelTabSwitchedOn(current->sticker, current->placement, layer_->id)) {
    state_.setPeelTab(placementID, *tab, layer_->id, &undoManager_);
    return;
  }
  // Another layer carries the sticker's tab: the switch goes back off.
  peelTabToggle_->setIsOn(false);
}

// Adds a layer of the chosen kind when there is none, otherwise gives the active one a new source,
// and in the end sets the picker from the state rather than from the press.
void CutPathSection::selectPathType(Kind kind) {
  const auto current = subject();
  if (!current) return;
  // The SVG panel can keep the call below waiting while the section is destroyed. The pointer
  // turns null in that case, and the members must not be touched afterwards.
  const QPointer<CutPathSection> self(this);
  if (!layer_) {
    addCutLayer(state_, current->sticker, current->placement.id, kind, &undoManager_);
  } else {
    // Unlike a row's menu, the picker selects no layer first: it acts on the active one.
    changePathSource(state_, library_, current->sticker, current->placement.id, kind,
                     &undoManager_);
  }
  // The press moved the picker. A cancelled file panel or an unusable file changes nothing,
  // so no refresh would move it back: it shows the kind of the layer as it now stands.
  if (!self) return;
  // The earlier copy still holds the layers from before the edit, so the sticker is fetched again.
  const auto after = subject();
  // Asks the state for the active layer instead of using layer_, which changes only in
  // setContext() and may be out of date here.
  pathType_->setSelection(
      pathTypeOf(after ? state_.activeCutLayerInfo(after->sticker) : std::nullopt));
}

// Saves the margin from before the drag, as the live updates overwrite the layer's own. Without a
// sticker or a layer no drag is recorded, and the end call then commits nothing.
void CutPathSection::beginMarginDrag() {
  if (!stickerID_ || !layer_) return;
  marginDragStart_ = layer_->cutMarginMM;
  // The sticker is kept with the start value, so that the commit reaches the dragged sticker
  // whatever stickerID_ says by then.
  marginDragSticker_ = stickerID_;
  // Paired with the restore in endMarginDrag(); a drag left open would leave the tabs suspended.
  state_.editSession().suspendPeelTabsForMarginDrag(*stickerID_);
}

// The commit takes the value from before the drag: starting at 1.0 and passing 1.5 on the way to
// 3.0, it is handed 1.0 and not 1.5. Clearing both members afterwards keeps a second call from
// committing again.
void CutPathSection::endMarginDrag() {
  if (marginDragStart_ && marginDragSticker_) {
    state_.commitCutMargin(*marginDragSticker_, *marginDragStart_, &undoManager_);
  }
  marginDragStart_.reset();
  marginDragSticker_.reset();
  // Comes after the commit and outside the condition, so the tabs return even when there was
  // nothing to commit.
  state_.editSession().restorePeelTabsAfterMarginDrag();
}

// Needs no sticker of its own and suspends no tabs, unlike the margin drag.
void CutPathSection::beginRadiusDrag() {
  if (!stickerID_ || !layer_) return;
  cornerRadiusDragStart_ = layer_->cornerRadiusMM;
}

// Commits to the current stickerID_, which is why setContext() calls this before it takes over new
// ids.
void CutPathSection::endRadiusDrag() {
  if (cornerRadiusDragStart_ && stickerID_) {
    state_.commitCornerRadius(*stickerID_, *cornerRadiusDragStart_, &undoManager_);
  }
  cornerRadiusDragStart_.reset();
}

// Starts the trace and returns without waiting for it. The coroutine works on copies of the
// sticker and the placement, so later edits do not alter what is being traced.
void CutPathSection::startUnion() {
  const auto current = subject();
  if (!current || unionInProgress_) return;
  // Set before the coroutine starts, since it runs at once and can finish without waiting when no
  // layer is visible. Set afterwards, the flag would stay true and block Union for good.
  unionInProgress_ = true;
  union_->setEnabled(false);
  // Everything comes in as a parameter and nothing as a capture: parameters are kept in the
  // coroutine's frame, while captures would live in the lambda object, which is gone after this
  // statement.
  [](QPointer<CutPathSection> self, AppState& state, Sticker sticker, Placement placement,
     QPointer<UndoManager> undoManager) -> QCoro::Task<void> {
    // The state comes as a plain reference and may be destroyed during the trace; this pointer is
    // how the coroutine finds out.
    const QPointer<AppState> guard(&state);
    // Copied out now because the sticker is moved into traceUnion() below.
    const Uuid stickerID = sticker.id;
    // Taken before the wait, so that mayChangeSticker() can judge the result against the work as
    // it was begun.
    const DocumentWork::Hold work =
        state.holdStickerWork(DocumentWork::Kind::cutPathTraced, stickerID);
    auto outline = co_await traceUnion(state, std::move(sticker), std::move(placement));
    // Done first and whatever the outcome, so that a trace without an outline still frees the
    // button. A missing section is skipped, yet the union itself goes on.
    if (self) {
      self->unionInProgress_ = false;
      self->showUnionButton();
    }
    // The guard is tested first, as mayChangeSticker() is a call on the state and must not be made
    // once that is gone. An empty outline leaves the paths as they were.
    if (!guard || !outline || !state.mayChangeSticker(work, stickerID)) co_return;
    // Stays in scope until the coroutine ends and so covers the unionCutPaths() call.
    const DocumentWork::Hold::Landing landing(work);
    // The window's undo manager, unless the window has gone too.
    state.unionCutPaths(stickerID, *outline, undoManager.data());
  }(QPointer<CutPathSection>(this), state_, current->sticker, current->placement,
                                        QPointer<UndoManager>(&undoManager_));
}

// Asks for the subject again because the selection may have changed during the trace: the button
// must suit what is shown now, not the sticker that was traced.
void CutPathSection::showUnionButton() {
  const auto current = subject();
  union_->setEnabled(current && canUnionPaths(current->sticker, layer_, unionInProgress_));
}

}  // namespace glimra
