#pragma once

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "model/geometry_types.h"
#include "model/placement.h"
#include "model/sticker.h"
#include "ui/canvas/canvas_interaction.h"

namespace glimra {

class DeferredCutResolver;

// The box drawn around a selected placement, in the placement's own unrotated axes: it hugs
// the cut lines of the visible layers (margins included), so it may be larger than the
// placement and off its centre.
struct SelectionFrame {
  double width = 0;
  double height = 0;
  Point offset;  // of the frame's centre from the placement's centre

  // The placement's own box when the sticker is missing or has no drawable cut line. `cuts`
  // answers at once: while the cut lines are on their way, the frame hugs what stands in for
  // them, and `exact` is set false.
  static SelectionFrame of(const Placement& placement, const Sticker* sticker,
                           DeferredCutResolver& cuts, bool* exact = nullptr);

  // Where a point of the frame's unrotated axes (around the frame's centre) lies on the
  // sheet, turned with the placement.
  Point sheetPoint(const Placement& placement, Point local) const;

  friend bool operator==(const SelectionFrame&, const SelectionFrame&) = default;
};

// The frames of placements, remembered per sticker and size: finding one asks for the
// sticker's cut layers, which a drag of many selected placements must not do every frame.
// A frame never waits for its placement's cut lines.
class SelectionFrames {
 public:
  using StickerLookup = std::function<const Sticker*(const Uuid&)>;

  SelectionFrames(StickerLookup lookup, DeferredCutResolver& cuts)
      : lookup_(std::move(lookup)), cuts_(cuts) {}

  SelectionFrame operator()(const Placement& placement);
  // The stickers changed.
  void clear() { frames_.clear(); }
  // Cuts have landed: the frames measured around what stood in for them are measured again.
  void forgetStandIns() {
    std::erase_if(frames_, [](const auto& f) { return f.second.standIn; });
  }

 private:
  struct Key {
    Uuid stickerID;
    Size size;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };

  struct Known {
    SelectionFrame frame;
    bool standIn = false;
  };

  StickerLookup lookup_;
  DeferredCutResolver& cuts_;
  std::unordered_map<Key, Known, KeyHash> frames_;
};

// Screen sizes of the selection chrome, in canvas points.
struct SelectionChromeMetrics {
  double handleSize = 8;     // side of a resize handle
  double rotateOffset = 26;  // the rotate knob's distance above the frame
};

// The unit offset of a resize handle from the frame's centre (-0.5, 0 or 0.5 per axis).
Point handleUnitOffset(CanvasInteraction::ResizeHandle handle);

// The eight resize handles in their drawing order.
const std::vector<CanvasInteraction::ResizeHandle>& allResizeHandles();

// A handle or the rotate knob of one selected placement under the pointer.
struct SelectionHandleHit {
  Uuid placementID;
  std::optional<CanvasInteraction::ResizeHandle> handle;  // none: the rotate knob

  friend bool operator==(const SelectionHandleHit&, const SelectionHandleHit&) = default;
};

// What a press at `sheetPoint` grabs of the selected placements' handles at `zoom`: the last
// selected placement drawn is on top, and its knob above its handles. Nothing in a locked
// layout, which has no handles.
std::optional<SelectionHandleHit> selectionHandleAt(const std::vector<Placement>& selected,
                                                    SelectionFrames& frames, Point sheetPoint,
                                                    double zoom,
                                                    SelectionChromeMetrics metrics = {});

}  // namespace glimra
