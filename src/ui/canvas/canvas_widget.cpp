/*
 * Keeps the displayed sheet in step with the state's zoom and pan, and connects the canvas's
 * tools, zoom bar, menu and printer picker to the state. View changes are written to the state and
 * return as signals, which either animate three springs or make them jump. displayedView() then
 * joins the springs with a running pan drag or pinch into the geometry that the tools and badges
 * are placed by. Other state signals ask for a repaint, a refresh of the zoom bar and badges, or
 * both.
 */
#include "ui/canvas/canvas_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QVariantAnimation>
#include <map>

#include "geometry/deferred_cut_resolver.h"
#include "library/background_library.h"
#include "library/image_cache.h"
#include "library/library_manager.h"
#include "model/sheet_background_path.h"
#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "state/canvas_view.h"
#include "state/placement_clip.h"
#include "state/placement_index.h"
#include "state/print_queue.h"
#include "ui/canvas/background_removal_spots.h"
#include "ui/canvas/canvas_context_menu.h"
#include "ui/canvas/canvas_zoom_bar.h"
#include "ui/canvas/device_picker_presence.h"
#include "ui/canvas/device_picker_view.h"
#include "ui/canvas/placement_images.h"
#include "ui/canvas/sheet_background_image.h"
#include "ui/canvas/sheet_drop.h"
#include "ui/kit/cmy_dot_grid_background.h"
#include "ui/kit/selecting_with_keys.h"
#include "ui/kit/spring_animation.h"

namespace glimra {
namespace {

// The zoom commands' spring.
constexpr Spring kViewSpring{0.3, 0.825};
// After a wheel or slider zoom, pictures of the placements are drawn again at the new zoom
// once the zoom has rested this long.
constexpr int kZoomSettleMs = 150;
constexpr int kDragOverFadeMs = 120;
constexpr int kZoomBarBottomPadding = 10;

const char* const kShowRulersKey = "showRulers";

}  // namespace

// Signals report only later changes, so the springs are first put at the state's view, and the
// last calls bring the tool, picker, zoom bar and badges up to the state as it stands.
CanvasWidget::CanvasWidget(const WindowContext& context, QWidget* parent, Clock& clock,
                           ImageCache* images)
    : QWidget(parent),
      state_(context.state),
      view_(state_.canvasView()),
      clock_(clock),
      context_(context),
      interaction_(new CanvasInteraction(this)),
      tools_(*this, state_, *interaction_),
      drop_(new SheetDrop(context, this)),
      pickerPresence_(new DevicePickerPresence(state_, this)),
      zoomBar_(new CanvasZoomBar(this)),
      grid_(new DotGridAnimation(DotGridConfig::canvas(), clock, this)),
      images_(new PlacementImages(images ? *images : ImageCache::shared(), this)),
      background_(new SheetBackgroundImage(this)),
      zoomSpring_(new SpringAnimation(
          kViewSpring, [this](double) { viewFrame(); }, this)),
      panXSpring_(new SpringAnimation(
          kViewSpring, [this](double) { viewFrame(); }, this)),
      panYSpring_(new SpringAnimation(
          kViewSpring, [this](double) { viewFrame(); }, this)),
      zoomSettleTimer_(new QTimer(this)),
      dragOverFade_(new QVariantAnimation(this)),
      lastLibraryStickerID_(state_.selectedLibraryStickerID()) {
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  // The path editor enlarges the node under the pointer.
  setMouseTracking(true);
  // Qt no longer clears the widget before a paint event, so painting has to cover every pixel of
  // the region it is asked for.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAccessibleName(QStringLiteral("Canvas"));

  // Jumping opens the canvas at the state's view instead of springing there from the springs'
  // starting values.
  zoomSpring_->jumpTo(view_.zoom());
  panXSpring_->jumpTo(view_.canvasPanOffset().width);
  panYSpring_->jumpTo(view_.canvasPanOffset().height);
  zoomSettleTimer_->setSingleShot(true);
  zoomSettleTimer_->setInterval(kZoomSettleMs);
  connect(zoomSettleTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
  dragOverFade_->setDuration(kDragOverFadeMs);
  dragOverFade_->setEasingCurve(QEasingCurve::OutCubic);
  // Both ends at 0 give setDragOver() a defined current value to begin its first fade from.
  dragOverFade_->setStartValue(0.0);
  dragOverFade_->setEndValue(0.0);
  connect(dragOverFade_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));

  connect(grid_, &DotGridAnimation::frame, this, &CanvasWidget::gridFrame);
  connect(images_, &PlacementImages::arrived, this, qOverload<>(&QWidget::update));
  connect(&context.cuts, &DeferredCutResolver::landed, this, &CanvasWidget::cutLanded);
  connect(background_, &SheetBackgroundImage::changed, this, qOverload<>(&QWidget::update));
  connect(interaction_, &CanvasInteraction::changed, this, [this] {
    if (!tools_.pathEdit().isStepping()) update();
  });
  zoomBar_->installEventFilter(this);
  connect(zoomBar_, &CanvasZoomBar::actionTriggered, this, &CanvasWidget::zoomBarAction);
  connect(zoomBar_, &CanvasZoomBar::zoomEdited, this, [this](double zoom) {
    // An edit from the bar is applied without the springs, so the sheet keeps up with the control.
    // The pan is passed on unchanged.
    setViewImmediately(CanvasView::clampedZoom(zoom), view_.canvasPanOffset());
    zoomMoved();
  });
  connect(pickerPresence_, &DevicePickerPresence::changed, this, &CanvasWidget::syncDevicePicker);
  connect(&context.library, &LibraryManager::backgroundRemovalsChanged, this,
          &CanvasWidget::placeRemovalBadges);
  connectState();
  pickTool();
  syncDevicePicker();
  refresh();
}

CanvasWidget::~CanvasWidget() = default;

std::optional<QPainterPath> CanvasWidget::knownArtworkClip(const Placement& placement) {
  return tiles_.knownArtworkClip(placement, state_.sticker(placement.stickerID));
}

// A cut that lands for the inspector asks for no repaint here. The others repaint just the area
// their placement reaches, as the canvas displays it now.
void CanvasWidget::cutLanded(const Uuid& placementID, CutAsker asker) {
  if (asker == CutAsker::inspector) return;
  // The frames measured around what stood in are measured again.
  if (asker == CutAsker::selectionFrame) tools_.select().cutsLanded();
  // What the landing changes lies around its placement: the rest keeps its pixels, so a layout
  // of many placements waiting costs each landing one placement's pictures.
  const Placement* placement = findPlacement(state_, placementID);
  // The placement may have been deleted while its cut was being resolved.
  if (!placement) return;
  // toAlignedRect() rounds outwards, so pixels the area covers only in part are repainted too.
  update(PlacementTiles::reach(*placement, displayedView()).toAlignedRect());
}

// Handlers that keep something derived from the state drop or update it before they ask for the
// refresh; signals without such a copy go straight to `stale`.
void CanvasWidget::connectState() {
  const auto stale = [this] { scheduleRefresh(); };
  connect(&view_, &CanvasView::zoomChanged, this, &CanvasWidget::viewFieldsAssigned);
  connect(&view_, &CanvasView::canvasPanOffsetChanged, this, &CanvasWidget::viewFieldsAssigned);
  connect(&view_, &CanvasView::isCanvasPanModeChanged, this, &CanvasWidget::panArmingChanged);
  connect(&view_, &CanvasView::isCanvasPanSpaceHeldChanged, this, &CanvasWidget::panArmingChanged);
  connect(&state_.printQueue(), &PrintQueue::showProgressChanged, this, stale);
  connect(&state_, &AppState::placementsChanged, this, [this] {
    // A drag moves many placements per frame: the pictures of deleted ones are forgotten
    // once, when the canvas is painted next.
    tilesNeedPruning_ = true;
    tools_.select().placementsChanged();
    scheduleRefresh();
  });
  // Ends in pathStateChanged() rather than scheduleRefresh(), so a library change that comes
  // during a path editor's step does not repaint the whole canvas.
  connect(&state_, &AppState::libraryChanged, this, [this] {
    tiles_.stickersMayHaveChanged();
    tools_.select().stickersChanged();
    images_->refresh();
    pathStateChanged();
  });
  connect(&state_, &AppState::sheetSettingsChanged, this, [this] {
    sheetBackgroundMayHaveChanged();
    scheduleRefresh();
  });
  connect(&state_, &AppState::selectionChanged, this, &CanvasWidget::selectionAssigned);
  connect(&state_, &AppState::selectedLibraryStickerIDChanged, this,
          &CanvasWidget::libraryStickerAssigned);
  for (const auto signal : {&AppState::showCutPreviewChanged, &AppState::showBackgroundChanged,
                            &AppState::layoutLockedChanged, &AppState::selectedCutLayerIDChanged}) {
    connect(&state_, signal, this, stale);
  }
  const EditSession& session = state_.editSession();
  connect(&session, &EditSession::pathEditStickerIDChanged, this, [this] {
    pickTool();
    scheduleRefresh();
  });
  connect(&session, &EditSession::pathEditPlacementIDChanged, this, stale);
  connect(&session, &EditSession::selectedCutPathNodeIndicesChanged, this,
          &CanvasWidget::pathStateChanged);
  // The signal names the key that changed, and keys other than these two are ignored. A new
  // default background path has to reach the background picture as well; the rulers need just the
  // repaint.
  connect(&state_.defaults(), &UserDefaults::changed, this, [this](const QString& key) {
    const bool background = key.toStdString() == kDefaultBackgroundPathKey;
    if (background) sheetBackgroundMayHaveChanged();
    if (background || key == QLatin1String(kShowRulersKey)) {
      update();
    }
  });
}

// update() posts a paint event and Qt merges several into one, so a burst of state signals does
// not paint the canvas once per signal.
void CanvasWidget::scheduleRefresh() {
  update();
  queueRefresh();
}

void CanvasWidget::queueRefresh() {
  refreshOnce_->mark();
}

// During a path editor's step the full repaint is left out and just the refresh is queued.
void CanvasWidget::pathStateChanged() {
  if (!tools_.pathEdit().isStepping()) {
    scheduleRefresh();
    return;
  }
  // The zoom bar's inputs are looked at again as after any change.
  queueRefresh();
}

// The bar gets its inputs before it is laid out, because the layout centres it by the size it has
// at that moment.
void CanvasWidget::refresh() {
  zoomBar_->setInputs(zoomBarInputs());
  layoutZoomBar();
  placeRemovalBadges();
}

// Runs for a frame of any of the three springs. The badges are placed by displayedView(), so they
// have to move with each frame or they would lag behind the sheet.
void CanvasWidget::viewFrame() {
  update();
  placeRemovalBadges();
}

void CanvasWidget::placeRemovalBadges() {
  removalBadges_.show(
      backgroundRemovalSpots(state_.placements(), context_.library, displayedView()));
}

ZoomBarInputs CanvasWidget::zoomBarInputs() const {
  return {view_.zoom(),
          !state_.selection().empty(),
          isPanArmed(),
          state_.showCutPreview(),
          state_.showBackground(),
          state_.layoutLocked(),
          state_.sheetSupportsCut()};
}

// Either signal sets all three springs from the state, so it does not matter which field was
// assigned. Inside setViewImmediately() they jump; any other assignment, such as a zoom command,
// animates.
void CanvasWidget::viewFieldsAssigned() {
  const Size pan = view_.canvasPanOffset();
  if (writingView_) {
    zoomSpring_->jumpTo(view_.zoom());
    panXSpring_->jumpTo(pan.width);
    panYSpring_->jumpTo(pan.height);
  } else {
    zoomSpring_->animateTo(view_.zoom());
    panXSpring_->animateTo(pan.width);
    panYSpring_->animateTo(pan.height);
  }
  scheduleRefresh();
}

// The cursor is set again with each pick, since the widget would otherwise keep the shape of the
// tool that was active before.
void CanvasWidget::pickTool() {
  tools_.pick();
  if (const std::optional<Qt::CursorShape> shape = tools_.active().cursor()) {
    setCursor(*shape);
  } else {
    unsetCursor();
  }
}

void CanvasWidget::panArmingChanged() {
  pickTool();
  scheduleRefresh();
}

// The select tool's selectionAssigned() stands first in the condition below so that it is called
// for each assignment, even when the focus then stays where it is. Moving it behind the other
// tests would let them skip it.
void CanvasWidget::selectionAssigned() {
  scheduleRefresh();
  // A list choosing the selection with its arrow keys keeps them, and so does whatever has them
  // while the printer picker covers the canvas.
  if (tools_.select().selectionAssigned() && !SelectingWithKeys::isUnderWay() && !devicePicker_) {
    setFocus(Qt::OtherFocusReason);
  }
}

// Assigning the same sticker again leaves the cut layer selection alone. The new ID is remembered
// before the sync, so a repeated signal during it returns at once.
void CanvasWidget::libraryStickerAssigned() {
  if (state_.selectedLibraryStickerID() == lastLibraryStickerID_) return;
  lastLibraryStickerID_ = state_.selectedLibraryStickerID();
  state_.syncCutLayerSelection();
}

void CanvasWidget::sheetBackgroundMayHaveChanged() {
  background_->show(state_.sheetSettings(), defaultBackgroundPath(state_.defaults()));
}

// The labels can change the bar's width, which its centred position depends on.
void CanvasWidget::setShowsToolbarLabels(bool showsLabels) {
  zoomBar_->setShowsLabels(showsLabels);
  positionZoomBar();
}

void CanvasWidget::setDragOver(bool stickerDragOver, bool fileDragOver) {
  const bool over = stickerDragOver || fileDragOver;
  if (over == dragOver_) return;
  dragOver_ = over;
  const double from = dragOverFade_->currentValue().toDouble();
  dragOverFade_->stop();
  dragOverFade_->setStartValue(from);
  dragOverFade_->setEndValue(over ? 1.0 : 0.0);
  dragOverFade_->start();
}

// The view the state asks for, without springs, pan drag or pinch: where the sheet comes to rest.
CanvasViewGeometry CanvasWidget::stateView() const {
  return {Size{double(width()), double(height())},
          Size{state_.sheetWidthPx(), state_.sheetHeightPx()},
          CanvasView::clampedZoom(view_.zoom()), view_.canvasPanOffset()};
}

CanvasViewGeometry CanvasWidget::displayedView() const {
  CanvasViewGeometry view = stateView();
  // Clamped again, because a spring can run past its target on the way.
  view.zoom = CanvasView::clampedZoom(zoomSpring_->value());
  view.pan = Size{panXSpring_->value() + panLive_.width, panYSpring_->value() + panLive_.height};
  if (pinchAnchor_) {
    const double pinched = CanvasView::clampedZoom(view.zoom * pinchScale_);
    // The pan has to be worked out while view.zoom still holds the zoom before the pinch:
    // panZoomingAbout() scales by the ratio of the two. Assigning the pinched zoom first would
    // make that ratio 1 and let the sheet slide away from the anchor. Using the clamped zoom also
    // keeps the sheet still once the pinch passes a zoom limit.
    view.pan = view.panZoomingAbout(pinched, Point{pinchAnchor_->x(), pinchAnchor_->y()});
    view.zoom = pinched;
  }
  return view;
}

// `offset` is the whole distance of the drag, replacing the last one rather than adding to it. The
// state's pan stays untouched until endPan().
void CanvasWidget::previewPan(Size offset) {
  if (offset == panLive_) return;
  panLive_ = offset;
  update();
}

// The preview is cleared before the offset goes into the state, so it is not counted twice: with a
// pan of 10 and a drag of 30 the sheet stays at 40. Without an offset the sheet returns to the
// state's pan, which the closing update() shows.
void CanvasWidget::endPan(std::optional<Size> offset) {
  panLive_ = Size{};
  if (offset) {
    const Size pan = view_.canvasPanOffset();
    setViewImmediately(view_.zoom(), Size{pan.width + offset->width, pan.height + offset->height});
  }
  update();
}

// The flag relies on the setters' signals arriving before they return. After the first setter the
// springs briefly hold the new zoom with the old pan; the second corrects this within the same
// call, before a paint event can come.
void CanvasWidget::setViewImmediately(double zoom, Size pan) {
  writingView_ = true;
  view_.setZoom(zoom);
  view_.setCanvasPanOffset(pan);
  writingView_ = false;
}

// Starting a running timer begins its wait anew, so zoom moves at 0 and 100 ms settle at 250 ms,
// not at 150.
void CanvasWidget::zoomMoved() {
  zoomSettleTimer_->start();
}

// The pan springs are left out because a pan does not change the scale at which pictures are
// drawn.
bool CanvasWidget::isZoomSettled() const {
  return !zoomSpring_->isRunning() && !pinchAnchor_ && !zoomSettleTimer_->isActive();
}

bool CanvasWidget::isPanArmed() const {
  return view_.isCanvasPanMode() || view_.isCanvasPanSpaceHeld();
}

bool CanvasWidget::isViewMoving() const {
  return zoomSpring_->isRunning() || panXSpring_->isRunning() || panYSpring_->isRunning();
}

bool CanvasWidget::isGridAnimating() const {
  return grid_->isAnimating();
}

bool CanvasWidget::areImagesSettled() const {
  return images_->isSettled() && !background_->isLoading();
}

void CanvasWidget::lookAgainAtImages() {
  images_->refresh();
  update();
}

// Rulers are shown until the user has stored a choice.
bool CanvasWidget::showsRulers() const {
  return state_.defaults().boolean(kShowRulersKey).value_or(true);
}

void CanvasWidget::trackCanvasSize() {
  const Size size{double(width()), double(height())};
  // An unchanged size goes on while the first fit is pending, so a canvas that was too small for
  // it is tried again at each call.
  if (size == view_.canvasViewSize && view_.didFitInitialSheet) return;
  view_.canvasViewSize = size;
  // The first fit is made again at every size until the user zooms or pans: a window that
  // is resized (or laid out anew) keeps its sheet fitted.
  const std::optional<double> fitted =
      view_.didFitInitialSheet ? fittedZoom_ : std::optional<double>();
  if (!shouldFitSheetOnResize(size, fitted, view_.zoom(), view_.canvasPanOffset())) return;
  // With a fit at zoom 0.8, later resizes fit again while the zoom is 0.8 and the pan zero; once
  // the user zooms to 1, they just store the size.
  view_.didFitInitialSheet = true;
  view_.fitSheet();
  // Read back from the state after the fit, since shouldFitSheetOnResize() compares it exactly
  // with the state's zoom.
  fittedZoom_ = view_.zoom();
}

// A canvas 500 points wide gives the bar at most 476 and its slider 120.
void CanvasWidget::layoutZoomBar() {
  // Centred at the bottom, whole inside the canvas, and clear of its edges once tightened.
  zoomBar_->fitInto({width(), zoomBarMaximumWidth(width())}, int(zoomBarSliderWidth(width())));
  positionZoomBar();
}

void CanvasWidget::positionZoomBar() {
  zoomBar_->move((width() - zoomBar_->width()) / 2,
                 height() - kZoomBarBottomPadding - zoomBar_->height());
}

// Serves the canvas menu's view commands too. The zoom cases just write to the state; the sheet
// moves when viewFieldsAssigned() hears of it, with the springs, as writingView_ is not set. The
// toggles invert the state's present value rather than one kept by the bar.
void CanvasWidget::zoomBarAction(ZoomBarItem::Action action) {
  using Action = ZoomBarItem::Action;
  switch (action) {
    case Action::fitSheet:
      view_.fitSheet();
      break;
    case Action::zoomToFitSelection:
      view_.zoomToFitSelection();
      break;
    case Action::actualSize:
      view_.zoomToActualSize();
      break;
    case Action::zoomOut:
      view_.setZoom(zoomedOut(view_.zoom()));
      break;
    case Action::zoomIn:
      view_.setZoom(zoomedIn(view_.zoom()));
      break;
    case Action::panMode:
      view_.setIsCanvasPanMode(!view_.isCanvasPanMode());
      break;
    case Action::cutPreview:
      state_.setShowCutPreview(!state_.showCutPreview());
      break;
    case Action::background:
      state_.setShowBackground(!state_.showBackground());
      break;
    case Action::layoutLock:
      state_.setLayoutLocked(!state_.layoutLocked());
      break;
    case Action::none:
      break;
  }
}

void CanvasWidget::showCanvasMenu(const QPoint& globalPosition) {
  const QMimeData* clipboard = QApplication::clipboard()->mimeData();
  // The predicate accepts any sticker, so this asks whether the library has one at all.
  const bool libraryHasStickers = state_.library().anySticker([](const Sticker&) { return true; });
  const CanvasMenuInputs inputs{
      clipboard && clipboard->hasFormat(QLatin1String(PlacementClip::kPlacementsMimeType)),
      state_.layoutLocked(),
      state_.hasUnpackedStickersRemaining(),
      libraryHasStickers,
      state_.showCutPreview(),
      state_.showBackground(),
      showsRulers()};
  QMenu menu(this);
  for (const CanvasMenuItem& item : canvasMenuItems(inputs)) {
    if (item.action == CanvasMenuItem::Action::separator) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(item.label);
    action->setEnabled(item.enabled);
    // The action travels as an integer in the item's data and is turned back into the enum after
    // the choice, so labels play no part in telling items apart.
    action->setData(int(item.action));
  }
  // exec() runs its own event loop until the menu closes and returns null when it is dismissed
  // without a choice.
  const QAction* chosen = menu.exec(globalPosition);
  if (!chosen) return;
  using Action = CanvasMenuItem::Action;
  const Action action = Action(chosen->data().toInt());
  // The view commands are the zoom bar's as well.
  static const std::map<Action, ZoomBarItem::Action> viewCommands{
      {Action::fitSheet, ZoomBarItem::Action::fitSheet},
      {Action::actualSize, ZoomBarItem::Action::actualSize},
      {Action::toggleCutPreview, ZoomBarItem::Action::cutPreview},
      {Action::toggleBackground, ZoomBarItem::Action::background}};
  // View commands are handled here and return, so the switch below covers just the menu's own
  // actions.
  if (const auto command = viewCommands.find(action); command != viewCommands.end()) {
    zoomBarAction(command->second);
    return;
  }
  switch (action) {
    case Action::paste:
      state_.pastePlacements(&context_.undoManager);
      break;
    case Action::pack:
      state_.packSheet(false, &context_.undoManager);
      break;
    case Action::shufflePack:
      state_.packSheet(true, &context_.undoManager);
      break;
    case Action::toggleRulers:
      // Nothing is repainted here: the stored value comes back through the UserDefaults::changed
      // handler, which updates the canvas.
      state_.defaults().setBool(kShowRulersKey, !showsRulers());
      break;
    default:
      break;
  }
}

void CanvasWidget::holdDevicePicker(bool held) {
  pickerPresence_->setHeld(held);
}

// Can be called repeatedly: it creates a picker if one is due and missing, removes one that is no
// longer due, and otherwise changes nothing.
void CanvasWidget::syncDevicePicker() {
  if (!pickerPresence_->shouldShowDevicePicker()) {
    if (devicePicker_) {
      // Hidden now, it hands back the keys it holds before it goes.
      devicePicker_->hide();
      // The picker's own dismiss callback can lead here, so it is deleted later rather than in the
      // middle of its own call. Clearing the pointer at once lets the next call create a new one.
      devicePicker_->deleteLater();
    }
    devicePicker_ = nullptr;
    return;
  }
  if (devicePicker_) return;
  DevicePickerPresence* presence = pickerPresence_;
  devicePicker_ = new DevicePickerView(
      state_, clock_, [presence] { presence->dismiss(); }, this);
  devicePicker_->setGeometry(rect());
  // Raised above its siblings, the zoom bar among them, so that it covers the canvas.
  devicePicker_->raise();
  devicePicker_->show();
}

}  // namespace glimra
