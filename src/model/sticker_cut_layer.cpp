#include "model/sticker_cut_layer.h"

#include <cmath>

#include "model/sheet_settings.h"
#include "platform/hashing.h"

namespace glimra {

std::string_view StickerCutLayer::displayName(Kind kind) {
  switch (kind) {
    case Kind::imageTrace:
      return "Img Trace";
    case Kind::svg:
      return "SVG";
    case Kind::rectangle:
      return "Rect";
    case Kind::ellipse:
      return "Ellipse";
  }
  return {};
}

// The same setting, fallback and clamp as a new sheet's margin.
double StickerCutLayer::defaultCutMarginMM() {
  return SheetSettings::defaultCutMarginMM();
}

const CutPath& StickerCutLayer::effectivePath() const {
  if (mergeSingleOutline && mergedOutlinePath) return *mergedOutlinePath;
  return path;
}

CutPath StickerCutLayer::resolvedPath(Size sizeMM, MarginFinish finish) const {
  return resolvedPath(effectivePath(), sizeMM, finish);
}

CutPath StickerCutLayer::resolvedPath(const CutPath& base, Size sizeMM, MarginFinish finish) const {
  // A needle of a drawing or a trace fills nothing, so a knife run along it would slit the
  // ink, and a shrink would open it into a notch as deep as the needle is long. A growth keeps
  // it: a stroke or a traced stem of ink may run along it. A shape of the user's own and a
  // perforation are cut as drawn.
  const bool takesNeedles =
      !(cutMarginMM > CutPath::kNegligibleLength) && outlinesArtwork() && !perfCut;
  const CutPath filled = takesNeedles ? base.withoutNeedles() : base;
  const bool rounds = std::abs(cornerRadiusMM) > CutPath::kNegligibleLength;
  CutPath rounded = rounds ? filled.roundingCorners(cornerRadiusMM, sizeMM) : filled;
  // A traced or drawn outline is the edge of the ink itself: rounding takes its points
  // inwards, and the cut must still keep the margin off the ink, and at no margin must not
  // run across a stroke beside a rounded corner.
  if (!(std::abs(cutMarginMM) > CutPath::kNegligibleLength)) {
    return rounds && outlinesArtwork() ? filled.roundedAlongInk(rounded, sizeMM) : rounded;
  }
  const bool keepsOffInk = rounds && cutMarginMM > 0 && outlinesArtwork();
  auto grown = keepsOffInk ? filled.roundedOffset(rounded, cutMarginMM, sizeMM)
                           : rounded.offset(cutMarginMM, sizeMM);
  if (!grown) return rounded;
  if (finish == MarginFinish::asOffset) return std::move(*grown);
  return grown->smoothedKeepingClearOf(keepsOffInk ? filled : rounded, cutMarginMM, sizeMM);
}

bool StickerCutLayer::outlinesArtwork() const {
  return kind == Kind::imageTrace || kind == Kind::svg;
}

bool StickerCutLayer::roundsOrOffsets() const {
  return std::abs(cornerRadiusMM) > CutPath::kNegligibleLength ||
         std::abs(cutMarginMM) > CutPath::kNegligibleLength;
}

StickerCutLayer StickerCutLayer::fromJson(const json::Value& value) {
  const json::ObjectReader object(value);
  StickerCutLayer layer;
  layer.id = object.optional<Uuid>("id").value_or(Uuid::random());
  layer.name = object.optionalOr<std::string>("name", "Cut Layer");
  layer.path = object.required<CutPath>("path");
  layer.visible = object.optionalOr<bool>("visible", true);
  layer.perfCut = object.optionalOr<bool>("perfCut", false);
  layer.cutMarginMM = object.optionalOr<double>("cutMarginMM", defaultCutMarginMM());
  layer.appliesCutMargin = object.optionalOr<bool>("appliesCutMargin", false);
  layer.cornerRadiusMM = object.optionalOr<double>("cornerRadiusMM", 0);
  layer.kind = object.optionalOr<Kind>("kind", Kind::rectangle);
  layer.mergeSingleOutline = object.optionalOr<bool>("mergeSingleOutline", false);
  layer.mergedOutlinePath = object.optional<CutPath>("mergedOutlinePath");
  return layer;
}

json::Ordered StickerCutLayer::toJson() const {
  json::Ordered out;
  out["id"] = json::encode(id);
  out["name"] = name;
  out["path"] = path.toJson();
  out["visible"] = visible;
  out["perfCut"] = perfCut;
  out["cutMarginMM"] = cutMarginMM;
  out["appliesCutMargin"] = appliesCutMargin;
  out["cornerRadiusMM"] = cornerRadiusMM;
  out["kind"] = json::encode(kind);
  out["mergeSingleOutline"] = mergeSingleOutline;
  if (mergedOutlinePath) out["mergedOutlinePath"] = mergedOutlinePath->toJson();
  return out;
}

}  // namespace glimra

std::size_t std::hash<glimra::StickerCutLayer>::operator()(
    const glimra::StickerCutLayer& l) const noexcept {
  const std::size_t merged =
      l.mergedOutlinePath ? std::hash<glimra::CutPath>{}(*l.mergedOutlinePath) : 0x2545f491;
  return glimra::hashValues(l.id, l.name, std::hash<glimra::CutPath>{}(l.path), l.visible,
                            l.perfCut, l.cutMarginMM, l.appliesCutMargin, l.cornerRadiusMM,
                            static_cast<int>(l.kind), l.mergeSingleOutline, merged);
}
