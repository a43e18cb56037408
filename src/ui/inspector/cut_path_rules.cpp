/*
 * Decides what the cut path controls show, enable and store, working only from the values handed
 * in. Without an active layer the outline switches, Bake, Union and the editing hint are all off.
 * ActiveMarginCheck is the one piece that remembers anything between calls, a single question with
 * its answer, and showsPathEditingHint() goes through it to spare a path offset. peelTabFacts()
 * and peelTabSwitchedOn() both rest on isPeelTabOn() to tell which layer holds the tab.
 */
#include "ui/inspector/cut_path_rules.h"

#include <algorithm>
#include <cmath>

namespace glimra {

namespace {

// Millimetres below this count as zero, so rounding residue is no modifier: 0.1 + 0.2 - 0.3 leaves
// about 5.6e-17 and is ignored.
constexpr double kNegligible = 1e-9;

}  // namespace

CutLayerKindLook cutLayerKindLook(StickerCutLayer::Kind kind) {
  const QString label =
      QString::fromUtf8(StickerCutLayer::displayName(kind).data(),
                        static_cast<qsizetype>(StickerCutLayer::displayName(kind).size()));
  switch (kind) {
    case StickerCutLayer::Kind::imageTrace:
      return {label, QStringLiteral("wand.and.stars"), Color::signalOrange()};
    case StickerCutLayer::Kind::svg:
      return {label, QStringLiteral("square.and.arrow.down"), Color::cmyCyan()};
    case StickerCutLayer::Kind::rectangle:
      return {label, QStringLiteral("rectangle"), Color::cmyIndigo()};
    case StickerCutLayer::Kind::ellipse:
      return {label, QStringLiteral("circle"), Color::libraryAccent()};
  }
  // Reached only by a value outside the enumerators, which a cast from an int can produce.
  return {label, QStringLiteral("rectangle"), Color::cmyIndigo()};
}

OutlineToggles outlineToggles(const Sticker& sticker,
                              const std::optional<ActiveCutLayerInfo>& layer) {
  if (!layer) return {};
  using Kind = StickerCutLayer::Kind;
  // An SVG layer of three shapes qualifies, a rectangle layer does not. The merge flag below keeps
  // the switch on offer once it is on, so that it can be turned off again.
  const bool tracedShapes =
      (layer->kind == Kind::imageTrace || layer->kind == Kind::svg) && layer->subpathCount > 1;
  return {layer->mergeSingleOutline || tracedShapes, sticker.hasCustomCutPath()};
}

bool canBakePath(const std::optional<ActiveCutLayerInfo>& layer) {
  if (!layer) return false;
  // The absolute value lets a negative margin count: -0.5 mm can be baked just as 0.5 mm can.
  return std::abs(layer->cutMarginMM) >= kNegligible ||
         std::abs(layer->cornerRadiusMM) >= kNegligible || layer->mergeSingleOutline;
}

bool canUnionPaths(const Sticker& sticker, const std::optional<ActiveCutLayerInfo>& layer,
                   bool unionInProgress) {
  // The shapes are counted over the sticker, not the active layer, so two visible layers of one
  // shape each are enough.
  return layer && !unionInProgress && sticker.visibleSubpathCount() >= 2;
}

bool hasActiveMargin(const std::optional<CutPath>& path, const Placement& placement,
                     double marginMM) {
  if (!path || !(std::abs(marginMM) > kNegligible)) return false;
  const Size size = placement.sizeMM();
  // Written as a negated "greater than" so that a NaN size is turned away along with zero and
  // negative ones; the margin test above does the same.
  if (!(size.width > 0) || !(size.height > 0)) return false;
  const auto offset = path->offset(marginMM, size);
  if (!offset) return false;
  // Structure is compared, not position: an outline that merely grew, with its nodes still
  // matching, does not count as changed.
  return !offset->hasSameTopology(*path);
}

// Keeps only the last question. The key holds the placement's size and no other part of it, so a
// compute_ that read, say, its position would get stale answers. The question is stored after
// compute_ returns, so an exception leaves the old pair intact.
bool ActiveMarginCheck::operator()(const std::optional<CutPath>& path, const Placement& placement,
                                   double marginMM) {
  Question question{path, marginMM, placement.sizeMM()};
  if (asked_ && *asked_ == question) return answer_;
  answer_ = compute_(path, placement, marginMM);
  asked_ = std::move(question);
  return answer_;
}

bool showsPathEditingHint(const std::optional<ActiveCutLayerInfo>& layer,
                          const std::optional<CutPath>& path, const Placement& placement,
                          ActiveMarginCheck& activeMargin) {
  if (!layer) return false;
  // The margin test comes last because it may offset the whole path; a merge or a radius settles
  // the answer without it.
  return layer->mergeSingleOutline || std::abs(layer->cornerRadiusMM) > kNegligible ||
         activeMargin(path, placement, layer->cutMarginMM);
}

bool isPeelTabOn(const Sticker& sticker, const Placement& placement, const Uuid& layerID) {
  if (!placement.peelTab || !placement.peelTab->enabled) return false;
  // The layer the sticker resolves to can differ from the one the placement names. Either match
  // counts, so the answer can then be true for two layers.
  return sticker.peelTabLayerID(placement.peelTabLayerID) == layerID ||
         placement.peelTabLayerID == layerID;
}

PeelTab enabledPeelTab(double radiusMM, double lateralOffsetMM) {
  return {true, std::clamp(radiusMM, PeelTab::kMinRadiusMM, PeelTab::kMaxRadiusMM),
          std::clamp(lateralOffsetMM, -PeelTab::kMaxLateralOffsetMM, PeelTab::kMaxLateralOffsetMM)};
}

std::optional<PeelTab> peelTabSwitchedOn(const Sticker& sticker, const Placement& placement,
                                         const Uuid& layerID) {
  const bool tabEnabled = placement.peelTab && placement.peelTab->enabled;
  if (tabEnabled && !isPeelTabOn(sticker, placement, layerID)) return std::nullopt;
  if (placement.peelTab) {
    return enabledPeelTab(placement.peelTab->radiusMM, placement.peelTab->lateralOffsetMM);
  }
  // A tab about a fifth of the sticker's shorter side, neither fiddly nor huge.
  const Size size = placement.sizeMM();
  // Worked through: a shorter side of 30 mm gives 5.4, 10 mm gives 1.8 and is raised to 2, 40 mm
  // gives 7.2 and is cut to 6. enabledPeelTab() then applies the general bounds as well.
  return enabledPeelTab(std::clamp(0.18 * std::min(size.width, size.height), 2.0, 6.0), 0);
}

PeelTabFacts peelTabFacts(const Sticker& sticker, const Placement& placement,
                          const ActiveCutLayerInfo& layer) {
  PeelTabFacts facts;
  facts.tabEnabled = placement.peelTab && placement.peelTab->enabled;
  const std::optional<Uuid> preferred = sticker.peelTabLayerID(placement.peelTabLayerID);
  const std::optional<Uuid> tabLayer = preferred ? preferred : placement.peelTabLayerID;
  facts.onActiveLayer = isPeelTabOn(sticker, placement, layer.id);
  // A layer that carries the tab stays allowed even with several outlines, so the tab can still be
  // switched off. With no tab enabled, one effective outline is allowed and three are not.
  facts.allowed =
      facts.onActiveLayer || (layer.effectiveSubpathCount == 1 && (!facts.tabEnabled || !tabLayer));
  return facts;
}

QString peelTabHelp(const PeelTabFacts& facts, const ActiveCutLayerInfo& layer) {
  if (facts.allowed || layer.effectiveSubpathCount == 1) {
    return QStringLiteral("Add a peel-here tab to the sticker outline.");
  }
  return QStringLiteral(
      "Turn on Single outline to add a peel tab; only one peel tab is allowed per sticker.");
}

}  // namespace glimra
