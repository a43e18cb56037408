#pragma once

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <tuple>

#include "geometry/deferred_cut_resolver.h"
#include "platform/app_pools.h"
#include "platform/clock.h"
#include "ui/canvas/canvas_interaction.h"
#include "ui/canvas/canvas_rulers.h"
#include "ui/canvas/canvas_tool_host.h"
#include "ui/canvas/canvas_tools.h"
#include "ui/canvas/canvas_view_geometry.h"
#include "ui/canvas/paper_shadow.h"
#include "ui/canvas/placement_tiles.h"
#include "ui/canvas/zoom_bar_items.h"
#include "ui/kit/refresh_once.h"
#include "ui/kit/window_context.h"
#include "ui/kit/work_badge.h"

class QTimer;
class QVariantAnimation;

namespace glimra {

class AppState;
class CanvasView;
class CanvasZoomBar;
class DevicePickerPresence;
class DevicePickerView;
class DotGridAnimation;
class ImageCache;
class LibraryManager;
class PlacementImages;
class SheetBackgroundImage;
class SheetDrop;
struct SheetScene;
class SpringAnimation;
class UndoManager;

// The work area in the centre of the main window: the sheet with its placements at any zoom
// and pan, over the animated dot grid, with inch rulers along its edges, the cut lines and
// peel-tab icons at screen size, and the floating zoom bar. It turns pinch, wheel, touchpad
// and drag input into changes of the state's zoom and pan, takes the sheet's marquee, taps,
// Delete and Escape, pans while Space is held or pan mode is on, and offers the canvas's
// context menu. Placements are selected, moved, resized and turned on it with snapping,
// each gesture one undo step; stickers, image files and packages are dropped on its sheet.
//
// The canvas keeps the view and paints; what the pointer and the keys do is the active
// tool's (canvas_tools.h): selecting and arranging, editing a cut path, or panning. The
// document is read from the state and changed only through its commands; the canvas
// repaints once per turn of the event loop however many fields changed. The zoom commands
// set final values in the state; the canvas shows the way there with a spring.
class CanvasWidget : public QWidget, private CanvasToolHost {
  Q_OBJECT

 public:
  // The context's library takes dropped files and packages; the placements' menu and a double
  // click in a locked layout use it too.
  explicit CanvasWidget(const WindowContext& context, QWidget* parent = nullptr,
                        Clock& clock = Clock::system(), ImageCache* images = nullptr);
  ~CanvasWidget() override;

  // Whether the zoom bar shows captions under its symbols, following the toolbar.
  void setShowsToolbarLabels(bool showsLabels);
  // A drag of stickers or files hovers over the sheet.
  void setDragOver(bool stickerDragOver, bool fileDragOver);
  // While held, the printer picker does not come up: the questions of the launch come first.
  void holdDevicePicker(bool held);

  CanvasInteraction& interaction() { return *interaction_; }
  SheetDrop& sheetDrop() { return *drop_; }
  CanvasZoomBar* zoomBar() const { return zoomBar_; }
  // Where the sheet is shown now, on its way to the state's zoom and pan.
  CanvasViewGeometry displayedView() const override;
  // Whether the shown zoom or pan is still on its way to the state's.
  bool isViewMoving() const;
  // Whether the dot grid behind the sheet still moves.
  bool isGridAnimating() const;
  // Whether every image the sheet shows has arrived or failed.
  bool areImagesSettled() const;
  // Whether a picture of a placement is still being drawn off the window's thread.
  bool isDrawingPicturesElsewhere() const { return tiles_.isDrawingElsewhere(); }
  // Files the sheet found missing may have been written since (the library's images at
  // launch): each is looked at again, and those now there are loaded.
  void lookAgainAtImages();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // State → view.
  void connectState();
  void scheduleRefresh();
  void queueRefresh();
  void refresh();
  // What an asker of the canvas wanted for the placement has landed.
  void cutLanded(const Uuid& placementID, CutAsker asker);
  // The edited path or its nodes' selection changed. A step of the path editor's gestures
  // repaints what it changed itself: the rest of the canvas keeps its pixels.
  void pathStateChanged();
  void viewFieldsAssigned();
  // The editing state or the pan's arming changed: the active tool and its cursor.
  void pickTool();
  void panArmingChanged();
  void selectionAssigned();
  void libraryStickerAssigned();
  void sheetBackgroundMayHaveChanged();
  void trackCanvasSize();
  void layoutZoomBar();
  void positionZoomBar();
  ZoomBarInputs zoomBarInputs() const;
  void zoomBarAction(ZoomBarItem::Action action);

  // View → state.
  CanvasViewGeometry stateView() const;
  void setViewImmediately(double zoom, Size pan);
  bool handleSpaceKey(QKeyEvent* event, bool pressed);
  void trackShift(Qt::KeyboardModifiers modifiers);
  // Ends the gesture of a press whose release will not come.
  void abandonPress();
  // Whether a tool follows the left button held down.
  bool isPressHeld() const;
  // The press is over: what waited for it happens.
  void pressEnded();
  void zoomMoved();

  // What the tools ask of the canvas.
  bool isPanArmed() const override;
  UndoManager& undoManager() const override { return context_.undoManager; }
  LibraryManager& libraryManager() const override { return context_.library; }
  DeferredCutResolver& cutResolver() const override { return context_.cuts; }
  std::optional<QPainterPath> knownArtworkClip(const Placement& placement) override;
  QWidget& widget() override { return *this; }
  void previewPan(Size offset) override;
  void endPan(std::optional<Size> offset) override;
  void showCanvasMenu(const QPoint& globalPosition) override;
  // Shows or removes the printer picker over the whole canvas as the state asks.
  void syncDevicePicker();

  // Painting.
  void paintBackdrop(QPainter& painter, Appearance appearance);
  void paintSheet(QPainter& painter, const SheetScene& scene, const CanvasViewGeometry& view,
                  Appearance appearance, const QRegion& exposed);
  void paintPaper(QPainter& painter, const SheetScene& scene, const CanvasViewGeometry& view,
                  Appearance appearance);
  void gridFrame();
  // A frame of the view's spring: the sheet and what shows over it move.
  void viewFrame();
  // The badges of the Remove Background runs over their placements, where the view shows them.
  void placeRemovalBadges();
  bool showsRulers() const;
  bool isZoomSettled() const;

  AppState& state_;
  CanvasView& view_;
  Clock& clock_;
  const WindowContext context_;
  CanvasInteraction* interaction_;
  CanvasTools tools_;
  // The tool that took the left-button press in progress; it keeps it until the release.
  CanvasTool* pressTool_ = nullptr;
  SheetDrop* drop_;
  DevicePickerPresence* pickerPresence_;
  CanvasZoomBar* zoomBar_;
  DotGridAnimation* grid_;
  PlacementImages* images_;
  SheetBackgroundImage* background_;
  SpringAnimation* zoomSpring_;
  SpringAnimation* panXSpring_;
  SpringAnimation* panYSpring_;
  QTimer* zoomSettleTimer_;
  QVariantAnimation* dragOverFade_;

  bool writingView_ = false;  // the canvas itself assigns the zoom or pan
  RefreshOnce* refreshOnce_ = new RefreshOnce([this] { refresh(); }, this);
  bool tilesNeedPruning_ = false;
  Size panLive_;  // a pan drag's offset, shown until it ends
  double pinchScale_ = 1;
  std::optional<QPointF> pinchAnchor_;
  // The zoom of the canvas's own last fit of the sheet; the view keeps being refitted while
  // it still shows that zoom unpanned.
  std::optional<double> fittedZoom_;
  bool dragOver_ = false;
  std::optional<Uuid> lastLibraryStickerID_;
  QPointer<QWidget> filteredWindow_;
  QPointer<DevicePickerView> devicePicker_;

  QImage backdrop_;
  bool backdropStale_ = true;
  bool gridFrameHeld_ = false;  // a frame of the grid waits for the press to end
  // The paper with its background image at the shown zoom, and what it was drawn for.
  QImage paperLayer_;
  std::optional<std::tuple<double, qreal, Appearance, qint64, Size>> paperLayerKey_;
  PaperShadow paperShadow_;
  WorkBadges removalBadges_{*this};
  CanvasRulerCache rulerCache_;
  // Detailed cut pictures are drawn off the window's thread, and shown once there.
  PlacementTiles tiles_{&cutPicturePool(), this, [this] { update(); }};
};

}  // namespace glimra
