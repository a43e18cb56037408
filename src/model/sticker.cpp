/*
 * Answers questions about a sticker's cut layers: which are visible, which may carry a peel tab,
 * what paths they give at a placed size and where the image is clipped. Hidden layers are left out
 * of every answer. The choice of a layer by size goes through largestLayer(), and
 * rasterClipPaths() builds on resolvedVisibleLayerPaths(). The hash at the end goes with the
 * type's equality.
 */
#include "model/sticker.h"

#include <algorithm>

#include "platform/hashing.h"

namespace glimra {
namespace {

// Measured at a size of 1 by 1, since the areas are only compared with one another and need no
// placed size.
double boxArea(const CutPath& path) {
  const Rect box = path.bounds({1, 1});
  return box.width * box.height;
}

// The id of the visible layer with the largest box among those `accepts` lets through; the
// first wins a tie.
template <class Accepts>
std::optional<Uuid> largestLayer(const std::vector<StickerCutLayer>& layers, Accepts accepts) {
  std::optional<Uuid> chosen;
  double chosenArea = 0;
  for (const StickerCutLayer& layer : layers) {
    if (!layer.visible || !accepts(layer)) continue;
    const double area = boxArea(layer.effectivePath());
    // Without the `!chosen` test a layer whose box has no area could never be picked, as 0 > 0
    // fails. With areas 0.3, 0.5 and 0.5 the second layer wins.
    if (!chosen || area > chosenArea) {
      chosen = layer.id;
      chosenArea = area;
    }
  }
  return chosen;
}

// Visibility is not checked here; both callers do that themselves. A path with no subpaths fails
// as well as one with several.
bool canCarryPeelTab(const StickerCutLayer& layer) {
  return layer.perfCut && layer.effectivePath().subpaths.size() == 1;
}

}  // namespace

std::vector<StickerCutLayer> Sticker::visibleCutLayers() const {
  std::vector<StickerCutLayer> visible;
  std::copy_if(cutLayers.begin(), cutLayers.end(), std::back_inserter(visible),
               [](const StickerCutLayer& layer) { return layer.visible; });
  return visible;
}

// Both look through the layers in place: the inspector asks at every refresh, and a traced
// layer's path is long.
std::optional<Uuid> Sticker::peelTabLayerID(std::optional<Uuid> preferred) const {
  if (preferred) {
    const bool qualifies =
        std::any_of(cutLayers.begin(), cutLayers.end(), [&](const StickerCutLayer& layer) {
          return layer.visible && layer.id == *preferred && canCarryPeelTab(layer);
        });
    // A preferred layer that is hidden, gone or unsuitable gives nothing, so the tab does not jump
    // to another layer.
    return qualifies ? preferred : std::nullopt;
  }
  return largestLayer(cutLayers, canCarryPeelTab);
}

// Can differ from peelTabLayerID(): a largest perforation layer with two subpaths is chosen here
// but passed over there.
std::optional<Uuid> Sticker::outermostPerfCutLayerID() const {
  return largestLayer(cutLayers, [](const StickerCutLayer& layer) { return layer.perfCut; });
}

std::vector<CutPath> Sticker::resolvedVisibleLayerPaths(Size sizeMM) const {
  std::vector<CutPath> paths;
  for (const StickerCutLayer& layer : visibleCutLayers())
    paths.push_back(layer.resolvedPath(sizeMM));
  return paths;
}

bool Sticker::hasCustomCutPath() const {
  return std::any_of(cutLayers.begin(), cutLayers.end(), [](const StickerCutLayer& layer) {
    return layer.visible && layer.path != CutPath::unitRectangle();
  });
}

// Counts in the stored paths, whereas canCarryPeelTab() looks at the effective one.
std::size_t Sticker::visibleSubpathCount() const {
  std::size_t count = 0;
  for (const StickerCutLayer& layer : cutLayers) {
    if (layer.visible) count += layer.path.subpaths.size();
  }
  return count;
}

bool Sticker::firstVisibleLayerIsUnitRectangle() const {
  const auto first = std::find_if(cutLayers.begin(), cutLayers.end(),
                                  [](const StickerCutLayer& layer) { return layer.visible; });
  // False when no layer is visible; hidden layers ahead of the first visible one are skipped.
  return first != cutLayers.end() && first->path == CutPath::unitRectangle();
}

std::vector<CutPath> Sticker::rasterClipPaths(Size sizeMM) const {
  std::vector<CutPath> clips;
  for (CutPath& resolved : resolvedVisibleLayerPaths(sizeMM)) {
    auto grown = resolved.offset(1, sizeMM);
    // When growing gives no path the ungrown one is used, so there is still one clip for each
    // visible layer, in layer order.
    clips.push_back(grown ? std::move(*grown) : std::move(resolved));
  }
  return clips;
}

}  // namespace glimra

std::size_t std::hash<glimra::Sticker>::operator()(const glimra::Sticker& s) const noexcept {
  const auto text = [](const std::optional<std::string>& t) {
    return t.value_or(std::string("\x01"));
  };
  // Starts from the count and folds the layers in one by one, so their order affects the hash, as
  // it does equality.
  std::size_t layers = s.cutLayers.size();
  for (const auto& layer : s.cutLayers)
    layers = glimra::hashValues(layers, std::hash<glimra::StickerCutLayer>{}(layer));
  // The fixed numbers here and below stand for an absent value.
  const std::size_t size =
      s.preferredPlacementSize ? std::hash<glimra::Size>{}(*s.preferredPlacementSize) : 0x27d4eb2f;
  const std::size_t merged =
      s.mergedOutlinePath ? std::hash<glimra::CutPath>{}(*s.mergedOutlinePath) : 0x2545f491;
  return glimra::hashValues(s.id, s.name, text(s.fileURL), text(s.thumbnailURL), layers, size,
                            text(s.sourceFileName), text(s.sourceFileHash), s.mergeSingleOutline,
                            merged, s.cropRasterToCutLine, s.isPlaceholder);
}
