/*
 * Paints the canvas from back to front: backdrop with dot grid, paper shadow, rulers, paper,
 * placements, overlays, cut lines, the active tool's chrome and the focus ring. Two pictures are
 * kept between frames: backdrop_ is redrawn when backdropStale_ is set or its size or pixel ratio
 * changes, and paperLayer_ when its key changes. Showing and hiding the canvas start and stop the
 * grid, and install and remove the window's event filter. Hiding or losing activation also ends a
 * press in progress.
 */
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

#include "model/sheet_units.h"
#include "state/app_state.h"
#include "ui/canvas/canvas_empty_hint.h"
#include "ui/canvas/canvas_rulers.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/device_picker_view.h"
#include "ui/canvas/placement_images.h"
#include "ui/canvas/sheet_background_image.h"
#include "ui/canvas/sheet_overlays.h"
#include "ui/kit/cmy_dot_grid_background.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/glass_shape.h"

namespace glimra {
namespace {

constexpr double kRulerThickness = 24;
// A paper picture larger than this is not kept: the paper is drawn directly.
constexpr qint64 kMaximumPaperPixels = qint64{4096} * 4096;

QRectF toQRect(const Rect& rect) {
  return {rect.x, rect.y, rect.width, rect.height};
}

// Maps sheet points onto the canvas.
QTransform sheetTransform(const CanvasViewGeometry& view) {
  const Point origin = view.sheetOrigin();
  QTransform transform;
  // Qt applies the last call first, so a point is scaled and then moved. With origin (100, 50) and
  // zoom 2, sheet point (10, 10) lands on (120, 70).
  transform.translate(origin.x, origin.y);
  transform.scale(view.zoom, view.zoom);
  return transform;
}

}  // namespace

void CanvasWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setClipRegion(event->region());
  const Appearance appearance = appearanceOf(*this);
  paintBackdrop(painter, appearance);
  paintSheet(painter, state_.sheetScene(), displayedView(), appearance, event->region());
  // Reached with Tab, the sheet says it holds the keys (Delete, the arrows, Space).
  paintFocusRing(painter, *this, 0);
}

void CanvasWidget::paintBackdrop(QPainter& painter, Appearance appearance) {
  const qreal ratio = devicePixelRatioF();
  // Device pixels, rounded: 801 x 600 at ratio 1.5 gives 1202 x 900.
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (backdropStale_ || backdrop_.size() != pixels || backdrop_.devicePixelRatio() != ratio) {
    // Opaque, so that it is copied rather than blended; drawn again in the memory it has while
    // its size holds.
    if (backdrop_.size() != pixels) backdrop_ = QImage(pixels, QImage::Format_RGB32);
    backdrop_.setDevicePixelRatio(ratio);
    // A new QImage has undefined pixels and a reused one still holds the last frame, so the fill
    // comes before the glass.
    backdrop_.fill(palette().color(QPalette::Window));
    QPainter backdrop(&backdrop_);
    const QRectF area(QPointF(0, 0), QSizeF(size()));
    paintGlass(backdrop, GlassShape::chrome(area, 0), appearance, [&](QPainter& p) {
      paintDotGrid(p, grid_->config(), area.size(), grid_->currentT(), appearance);
    });
    backdropStale_ = false;
  }
  painter.drawImage(QPointF(0, 0), backdrop_);
}

void CanvasWidget::paintPaper(QPainter& painter, const SheetScene& scene,
                              const CanvasViewGeometry& view, Appearance appearance) {
  const Size sheet = view.sheetSize;
  const std::optional<Color> color =
      scene.showBackground && scene.sheetSettings.backgroundColorHex
          ? Color::fromHex(QString::fromStdString(*scene.sheetSettings.backgroundColorHex))
          : std::nullopt;
  // A background colour wins over the image. With the background turned off, the paper gets
  // neither.
  const QImage* image = scene.showBackground && !color ? background_->image() : nullptr;
  const SheetBackground paper{sheet, color, image, appearance};
  const QTransform toCanvas = sheetTransform(view);
  const qreal ratio = devicePixelRatioF();
  const QRectF onCanvas = toQRect(view.sheetRect());
  // Sides are rounded up so that a partly covered pixel still has room: 300.3 at ratio 2 gives
  // 601. The product is taken in 64 bits because a deep zoom could overflow an int.
  const qint64 pixels =
      qint64(std::ceil(onCanvas.width() * ratio)) * qint64(std::ceil(onCanvas.height() * ratio));
  // Without an image the paper is a few fills; an image is scaled once per zoom and kept.
  if (!image || pixels > kMaximumPaperPixels) {
    painter.save();
    painter.setTransform(toCanvas, true);
    paper.draw(painter);
    painter.restore();
    return;
  }
  // The pan is not part of the key, so panning reuses the picture, while each new zoom draws it
  // again.
  const auto key = std::make_tuple(view.zoom, ratio, appearance, image->cacheKey(), sheet);
  if (paperLayerKey_ != key) {
    paperLayer_ = QImage(
        QSize(int(std::ceil(onCanvas.width() * ratio)), int(std::ceil(onCanvas.height() * ratio))),
        QImage::Format_ARGB32_Premultiplied);
    paperLayer_.fill(Qt::transparent);
    QPainter layer(&paperLayer_);
    // The picture has no pixel ratio of its own yet, so the scale includes it. Setting the ratio
    // before painting would apply it twice.
    layer.scale(ratio * view.zoom, ratio * view.zoom);
    paper.draw(layer);
    layer.end();
    paperLayer_.setDevicePixelRatio(ratio);
    paperLayerKey_ = key;
  }
  // Placed on whole device pixels, so the picture is not resampled: x = 10.3 at ratio 2 becomes 21
  // / 2 = 10.5.
  const double snap = ratio;
  painter.drawImage(
      QPointF(std::round(onCanvas.x() * snap) / snap, std::round(onCanvas.y() * snap) / snap),
      paperLayer_);
}

void CanvasWidget::paintSheet(QPainter& painter, const SheetScene& scene,
                              const CanvasViewGeometry& view, Appearance appearance,
                              const QRegion& exposed) {
  const Point origin = view.sheetOrigin();
  paperShadow_.draw(painter, toQRect(view.sheetRect()));
  if (showsRulers()) {
    rulerCache_.draw(
        painter,
        CanvasRulers{origin, view.zoom, view.sheetSize.width / kSheetPointsPerInch,
                     view.sheetSize.height / kSheetPointsPerInch, appearance, kRulerThickness});
  }
  paintPaper(painter, scene, view, appearance);

  if (tilesNeedPruning_) {
    tiles_.prune(state_.placements());
    tilesNeedPruning_ = false;
  }
  PlacementTiles::Target target{view,    devicePixelRatioF(), appearance, isZoomSettled(),
                                exposed, context_.cuts};
  tiles_.draw(painter, PlacementTiles::Layer::content, scene, *images_, target);

  // Until the restore, the painter works in sheet points. The tile layers before and after take
  // the view in their target and are drawn without this transform.
  painter.save();
  painter.setTransform(sheetTransform(view), true);
  const CanvasInteraction::Fields& gesture = interaction_->fields();
  if (scene.placements.empty()) {
    CanvasEmptyHint{view.sheetSize, scene.sheetSettings.supportsCut()}.draw(painter);
  }
  SheetCutSafetyMarginOverlay{view.sheetSize, view.zoom}.draw(painter);
  SnapGuideView{gesture.snapGuides, view.sheetSize, view.zoom}.draw(painter);
  if (const auto marquee = interaction_->marqueeRect())
    MarqueeView{*marquee, view.zoom}.draw(painter);
  CornerTicks{view.sheetSize, view.zoom}.draw(painter);
  OriginCrosshair{}.draw(painter);
  SheetDragOverHighlight{view.sheetSize, dragOverFade_->currentValue().toDouble()}.draw(painter);
  painter.restore();
  if (scene.isCutPreviewVisible()) {
    tiles_.draw(painter, PlacementTiles::Layer::cuts, scene, *images_, target);
  }
  // Last on the sheet, so the tool's handles lie over placements and cut lines alike.
  tools_.active().paintChrome(painter, view);
}

void CanvasWidget::gridFrame() {
  // A frame of the grid draws the whole backdrop again, which a frame of a drag must not wait
  // for: the grid holds still until the press ends.
  if (isPressHeld()) {
    // pressEnded calls gridFrame again once the press is over, so the held frame is not lost.
    gridFrameHeld_ = true;
    return;
  }
  gridFrameHeld_ = false;
  backdropStale_ = true;
  // The grid shows only around the paper; the paper itself need not be drawn again.
  const QRectF paper = toQRect(displayedView().sheetRect());
  // Rounding outward and then trimming a pixel leaves only pixels the paper covers wholly: 10.4 to
  // 50.6 becomes 10 to 51, then 11 to 50. A paper too small for this leaves an empty region, and
  // the whole canvas is updated.
  const QRect inside = paper.toAlignedRect().adjusted(1, 1, -1, -1);
  update(QRegion(rect()).subtracted(QRegion(inside)));
}

void CanvasWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (devicePicker_) devicePicker_->setGeometry(rect());
  backdropStale_ = true;
  layoutZoomBar();
  // While hidden the size is not tracked; showEvent catches up.
  if (isVisible()) trackCanvasSize();
}

void CanvasWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  grid_->start();
  if (QWidget* window = this->window(); window && window != this) {
    filteredWindow_ = window;
    // Installing the same filter again does not double it, so a repeated show event is harmless
    // here.
    window->installEventFilter(this);
  }
  sheetBackgroundMayHaveChanged();
  images_->refresh();
  trackCanvasSize();
  refresh();
}

void CanvasWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // The release and the key-up may go elsewhere once the canvas is hidden, so the press ends here
  // and the Space pan below.
  abandonPress();
  grid_->stop();
  if (filteredWindow_) filteredWindow_->removeEventFilter(this);
  filteredWindow_ = nullptr;
  view_.setIsCanvasPanSpaceHeld(false);
}

void CanvasWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A window that loses activation mid-gesture never sends the release.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) abandonPress();
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    backdropStale_ = true;
    update();
  }
}

}  // namespace glimra
