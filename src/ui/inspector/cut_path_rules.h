#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include "model/placement.h"
#include "model/sticker.h"
#include "state/active_cut_layer_info.h"
#include "ui/kit/color.h"

namespace glimra {

// How the inspector shows a cut-layer kind: its short label, symbol and tint.
struct CutLayerKindLook {
  QString label;
  QString symbol;
  Color tint;
};
CutLayerKindLook cutLayerKindLook(StickerCutLayer::Kind kind);

// The outline switches of the Cut Path section. "Single outline" is offered while the merge
// is on or a traced or SVG layer has several shapes; "Crop to cut" while some visible layer
// has an outline of its own.
struct OutlineToggles {
  bool singleOutline = false;
  bool cropToCut = false;
  bool any() const { return singleOutline || cropToCut; }
};
OutlineToggles outlineToggles(const Sticker& sticker,
                              const std::optional<ActiveCutLayerInfo>& layer);

// The path tools' enable rules. Bake needs a modifier to fold in; Union needs two visible
// shapes and no union already running.
bool canBakePath(const std::optional<ActiveCutLayerInfo>& layer);
bool canUnionPaths(const Sticker& sticker, const std::optional<ActiveCutLayerInfo>& layer,
                   bool unionInProgress);

// Whether offsetting `path` by the margin at the placement's size changes its structure, so
// that the nodes being edited are no longer the outline that is cut.
bool hasActiveMargin(const std::optional<CutPath>& path, const Placement& placement,
                     double marginMM);

// hasActiveMargin() that answers again without offsetting the path while the path, the
// margin and the placement's size stay as last asked: dragging a placement moves it and
// changes none of them, so a frame of a drag grows no outline.
class ActiveMarginCheck {
 public:
  using Answer = std::function<bool(const std::optional<CutPath>& path, const Placement& placement,
                                    double marginMM)>;

  // `answer` works out what is not kept: hasActiveMargin(), or in a test one that also counts
  // how often the outline is grown.
  explicit ActiveMarginCheck(Answer answer = hasActiveMargin) : compute_(std::move(answer)) {}

  bool operator()(const std::optional<CutPath>& path, const Placement& placement, double marginMM);

 private:
  struct Question {
    std::optional<CutPath> path;
    double marginMM = 0;
    Size sizeMM;
    friend bool operator==(const Question&, const Question&) = default;
  };
  Answer compute_;
  std::optional<Question> asked_;
  bool answer_ = false;
};

// Whether the path editing hint is shown under the tools.
bool showsPathEditingHint(const std::optional<ActiveCutLayerInfo>& layer,
                          const std::optional<CutPath>& path, const Placement& placement,
                          ActiveMarginCheck& activeMargin);

// Whether the placement's enabled peel tab sits on the layer: the layer the sticker would
// carry it on, or the one the placement names.
bool isPeelTabOn(const Sticker& sticker, const Placement& placement, const Uuid& layerID);
// An enabled tab with its size and position kept within their bounds.
PeelTab enabledPeelTab(double radiusMM, double lateralOffsetMM);
// The tab that switching the peel tab on for the layer stores: the placement's own size and
// position when it has a tab (an enabled or a disabled one), else a size that suits the
// placement. Nothing while an enabled tab sits on another layer: one tab per sticker.
std::optional<PeelTab> peelTabSwitchedOn(const Sticker& sticker, const Placement& placement,
                                         const Uuid& layerID);

// Where a placement's peel tab stands against the active layer, for the "CUT" group.
struct PeelTabFacts {
  bool tabEnabled = false;
  bool onActiveLayer = false;
  bool allowed = false;
};
PeelTabFacts peelTabFacts(const Sticker& sticker, const Placement& placement,
                          const ActiveCutLayerInfo& layer);
QString peelTabHelp(const PeelTabFacts& facts, const ActiveCutLayerInfo& layer);

}  // namespace glimra
