/*
 * Measures the box drawn around a selected placement and finds which of its handles lies under a
 * sheet point. SelectionFrames looks up the sticker, has SelectionFrame::of measure it and
 * remembers the result, which selectionHandleAt then draws on. Frames are held in the placement's
 * own axes: a hit test turns the sheet point back by the rotation, and SelectionFrame::sheetPoint
 * turns a frame point forward.
 */
#include "ui/canvas/selection_frame.h"

#include <algorithm>
#include <cmath>

#include "geometry/deferred_cut_resolver.h"
#include "platform/hashing.h"

namespace glimra {
namespace {

// Below this zoom the chrome grows no further on the sheet.
constexpr double kMinimumChromeZoom = 0.1;

// A sheet point in the placement's unrotated axes around its centre.
Point localPoint(const Placement& placement, Point sheetPoint) {
  // The inverse of the turn in SelectionFrame::sheetPoint; the signs of the sine terms here and
  // there must stay opposite.
  const Point d = sheetPoint - placement.position;
  const double c = std::cos(placement.rotation), s = std::sin(placement.rotation);
  return {d.x * c + d.y * s, d.y * c - d.x * s};
}

}  // namespace

namespace {

SelectionFrame frameAround(const Placement& placement, const std::optional<Rect>& united) {
  if (!united) return {placement.size.width, placement.size.height, {0, 0}};
  // The offset is the box's centre, not its corner: x -60 and width 100 give -10.
  return {united->width,
          united->height,
          {united->x + united->width / 2, united->y + united->height / 2}};
}

}  // namespace

SelectionFrame SelectionFrame::of(const Placement& placement, const Sticker* sticker,
                                  DeferredCutResolver& cuts, bool* exact) {
  if (exact) *exact = true;
  if (!sticker) return frameAround(placement, std::nullopt);
  const DeferredCutResolver::Bounds bounds =
      cuts.layerOutlineBounds(CutAsker::selectionFrame, placement, *sticker);
  if (exact) *exact = bounds.exact;
  return frameAround(placement, bounds.box);
}

Point SelectionFrame::sheetPoint(const Placement& placement, Point local) const {
  const Point p = local + offset;
  const double c = std::cos(placement.rotation), s = std::sin(placement.rotation);
  return placement.position + Point{p.x * c - p.y * s, p.x * s + p.y * c};
}

std::size_t SelectionFrames::KeyHash::operator()(const Key& key) const noexcept {
  return hashValues(key.stickerID, key.size.width, key.size.height);
}

SelectionFrame SelectionFrames::operator()(const Placement& placement) {
  // Position and rotation stay out of the key because the frame is in unrotated axes around the
  // centre, so a moved or turned placement reuses its entry.
  const Key key{placement.stickerID, placement.size};
  if (const auto found = frames_.find(key); found != frames_.end()) return found->second.frame;
  const Sticker* sticker = lookup_(placement.stickerID);
  bool exact = true;
  const SelectionFrame frame = SelectionFrame::of(placement, sticker, cuts_, &exact);
  // An inexact frame is marked so that forgetStandIns drops it and the next call measures again;
  // an exact one stays until clear.
  frames_.emplace(key, Known{frame, !exact});
  return frame;
}

Point handleUnitOffset(CanvasInteraction::ResizeHandle handle) {
  using H = CanvasInteraction::ResizeHandle;
  switch (handle) {
    case H::topLeft:
      return {-0.5, -0.5};
    case H::top:
      return {0, -0.5};
    case H::topRight:
      return {0.5, -0.5};
    case H::right:
      return {0.5, 0};
    case H::bottomRight:
      return {0.5, 0.5};
    case H::bottom:
      return {0, 0.5};
    case H::bottomLeft:
      return {-0.5, 0.5};
    case H::left:
      return {-0.5, 0};
  }
  return {0, 0};
}

const std::vector<CanvasInteraction::ResizeHandle>& allResizeHandles() {
  using H = CanvasInteraction::ResizeHandle;
  static const std::vector<H> handles{H::topLeft,     H::top,    H::topRight,   H::right,
                                      H::bottomRight, H::bottom, H::bottomLeft, H::left};
  return handles;
}

std::optional<SelectionHandleHit> selectionHandleAt(const std::vector<Placement>& selected,
                                                    SelectionFrames& frames, Point sheetPoint,
                                                    double zoom, SelectionChromeMetrics metrics) {
  const double z = std::max(zoom, kMinimumChromeZoom);
  // Metrics are screen sizes, so dividing by the zoom gives sheet lengths: a handle of 8 at zoom 2
  // reaches 2 to either side of its centre.
  const double half = metrics.handleSize / z / 2;
  const double knobRadius = (metrics.handleSize + 2) / z / 2;
  const double knobDistance = metrics.rotateOffset / z;
  for (auto placement = selected.rbegin(); placement != selected.rend(); ++placement) {
    const SelectionFrame frame = frames(*placement);
    const Point local = localPoint(*placement, sheetPoint) - frame.offset;
    const Point knob{0, -frame.height / 2 - knobDistance};
    if (distance(local, knob) <= knobRadius) return SelectionHandleHit{placement->id, std::nullopt};
    const auto& handles = allResizeHandles();
    // Runs against the drawing order, so where handles overlap on a small frame the one drawn last
    // wins.
    for (auto handle = handles.rbegin(); handle != handles.rend(); ++handle) {
      const Point unit = handleUnitOffset(*handle);
      const Point centre{unit.x * frame.width, unit.y * frame.height};
      if (std::abs(local.x - centre.x) <= half && std::abs(local.y - centre.y) <= half) {
        return SelectionHandleHit{placement->id, *handle};
      }
    }
  }
  return std::nullopt;
}

}  // namespace glimra
