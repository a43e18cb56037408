#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/cut_path.h"
#include "model/geometry_types.h"
#include "model/sticker_cut_layer.h"
#include "platform/uuid.h"

namespace glimra {

// One entry of the sticker library: an image file, a name and the cut layers that say where
// the knife goes round it. Sizes passed to the operations are the placed size in
// millimetres; paths returned stay in the sticker's unit box.
struct Sticker {
  Uuid id;
  std::string name;
  std::optional<std::string> fileURL;          // absolute path of the image file
  std::optional<std::string> thumbnailURL;     // absolute path of a small preview
  std::vector<StickerCutLayer> cutLayers;      // order matters: the first visible layer leads
  std::optional<Size> preferredPlacementSize;  // sheet points, 96 per inch
  std::optional<std::string> sourceFileName;
  std::optional<std::string> sourceFileHash;  // lower-case SHA-256 of the imported file
  // Single outline of older documents; opening them moves it onto the first traced or SVG
  // layer, and no operation here reads it.
  bool mergeSingleOutline = false;
  std::optional<CutPath> mergedOutlinePath;
  bool cropRasterToCutLine = false;
  bool isPlaceholder = false;  // stands for an empty image slot of a template

  std::vector<StickerCutLayer> visibleCutLayers() const;

  // The visible perforation layer with a single outline that may carry a peel tab: the
  // preferred one if it qualifies (no other then), else the one with the largest box.
  std::optional<Uuid> peelTabLayerID(std::optional<Uuid> preferred) const;
  // The visible perforation layer with the largest box, whatever its outlines.
  std::optional<Uuid> outermostPerfCutLayerID() const;

  // The size in sheet points a new placement starts with: the preferred size, else the
  // image's size at `dpi` (at least 20 points on its shorter side), each shrunk to fit
  // `fitting` unless `unbounded`; else 96 points on the longer side, and kSizeWithoutImage
  // when the image cannot be read (or is not there yet).
  Size initialPlacementSize(Size fitting, bool unbounded, double dpi) const;
  static constexpr Size kSizeWithoutImage{96, 96};

  std::vector<CutPath> resolvedVisibleLayerPaths(Size sizeMM) const;
  // Whether some visible layer's stored path is not the unit rectangle.
  bool hasCustomCutPath() const;
  std::size_t visibleSubpathCount() const;
  bool firstVisibleLayerIsUnitRectangle() const;
  // The resolved paths grown by 1 mm: where the image is clipped when cropped to its cut.
  std::vector<CutPath> rasterClipPaths(Size sizeMM) const;

  // The image's size in pixels, from its file header when it has one (HEIC through
  // libheif; a drawing's in its own proportion, SVGDrawingSize), else from decoding it;
  // nothing without a readable image file.
  std::optional<Size> imagePixelSize() const;

  // Whether the file is a drawing (SVG), told by its name alone, as the library tells them.
  static bool isDrawingFile(std::string_view path);
  // Whether the image is a drawing. A drawing's artwork is stretched over its placement's box,
  // as its cut is mapped onto it; a picture covers the box in its own proportion.
  bool imageIsDrawing() const;

  friend bool operator==(const Sticker&, const Sticker&) = default;
};

}  // namespace glimra

template <>
struct std::hash<glimra::Sticker> {
  std::size_t operator()(const glimra::Sticker& sticker) const noexcept;
};
