#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/cut_path.h"
#include "platform/json.h"
#include "platform/uuid.h"

namespace glimra {

// One outline of a sticker in its unit box, with its own cut style, margin and rounding.
struct StickerCutLayer {
  // What kind of outline the layer holds. Listed in this order wherever all are offered.
  enum class Kind { imageTrace, svg, rectangle, ellipse };

  Uuid id;
  std::string name;
  CutPath path;
  bool visible = true;            // hidden layers are not cut
  bool perfCut = false;           // perforation instead of kiss cut
  double cutMarginMM = 0;         // signed: positive grows the outline
  bool appliesCutMargin = false;  // the inspector's switch; the margin applies regardless
  double cornerRadiusMM = 0;      // sharp corners rounded before the margin; 0 keeps them
  Kind kind = Kind::rectangle;
  bool mergeSingleOutline = false;
  std::optional<CutPath> mergedOutlinePath;

  // "Img Trace", "SVG", "Rect", "Ellipse".
  static std::string_view displayName(Kind kind);

  // The new-layer default margin, read from the user's settings on every call.
  static double defaultCutMarginMM();

  // The merged outline when the layer is cut as one and has it, else `path`.
  const CutPath& effectivePath() const;

  // How an outline the margin grew or shrank is handed back: as the offset made it, or rebuilt
  // as smooth curves, which is how a bake stores it for editing.
  enum class MarginFinish { asOffset, smoothed };

  // The layer's final outline, which the cut, the canvas and every edit of the layer share:
  // the effective path with its corners rounded and its margin applied, for a sticker placed
  // at `sizeMM`. At no margin or a shrinking one the cut of a drawing or a trace follows what
  // the path fills: no part of it that runs out and straight back is cut, nor opened into a
  // notch (a shape of the user's own and a perforation are cut as drawn). A shrink
  // cuts every piece that has an inset inside it by the margin, and a piece the margin
  // leaves nothing of is not cut; when the margin leaves nothing of any piece, the rounded
  // path stays. On an outline of the artwork a grown cut
  // keeps the margin off it whatever the radius, and so does a smoothed one; at no margin,
  // no rounded corner's arc runs across another part of a piece, another piece or a hole.
  CutPath resolvedPath(Size sizeMM, MarginFinish finish = MarginFinish::asOffset) const;
  // The same outline made from `base` in place of the effective path, such as a single
  // outline traced afresh.
  CutPath resolvedPath(const CutPath& base, Size sizeMM,
                       MarginFinish finish = MarginFinish::asOffset) const;
  // Whether the path is the outline of the artwork itself (traced or drawn) rather than a
  // shape laid round it.
  bool outlinesArtwork() const;
  // Whether the corner radius or the margin is long enough to change the path.
  bool roundsOrOffsets() const;

  // Absent keys take the defaults at the time of decoding; only "path" is required.
  static StickerCutLayer fromJson(const json::Value& value);
  json::Ordered toJson() const;

  friend bool operator==(const StickerCutLayer&, const StickerCutLayer&) = default;
};

}  // namespace glimra

template <>
struct glimra::json::EnumTexts<glimra::StickerCutLayer::Kind> {
  static constexpr std::array<EnumText<StickerCutLayer::Kind>, 4> all{{
      {"imageTrace", StickerCutLayer::Kind::imageTrace},
      {"svg", StickerCutLayer::Kind::svg},
      {"rectangle", StickerCutLayer::Kind::rectangle},
      {"ellipse", StickerCutLayer::Kind::ellipse},
  }};
};

template <>
struct std::hash<glimra::StickerCutLayer> {
  std::size_t operator()(const glimra::StickerCutLayer& layer) const noexcept;
};
