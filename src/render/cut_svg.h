#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/cut_path.h"
#include "model/placement.h"
#include "model/sheet_settings.h"
#include "model/sticker.h"
#include "model/sticker_lookup.h"
#include "platform/uuid.h"

namespace glimra::PrintJobRenderer {

// One cut ready for the cut document, in points (72 per inch, y down).
struct SVGCutPath {
  std::string pathData;
  bool isPerf = false;  // perforation instead of kiss cut
  std::int64_t quantity = 1;

  friend bool operator==(const SVGCutPath&, const SVGCutPath&) = default;
};

// The document the cutter is driven from: every resolved cut of the given placements as one
// path, sized to the physical sheet in points, kiss and perforation cuts told apart by their
// stroke colour; a placement of quantity n repeats its paths n times. Callers pass the
// visible placements in sheet order. A placement without a sticker and a cut without a
// drawable subpath leave no trace. Nothing only for a sheet beyond the print limits
// (printLimitsProblem), whose copies could make the text grow without bound.
std::optional<QByteArray> cutSVG(const std::vector<Placement>& placements,
                                 const StickerLookup& lookup, const SheetSettings& settings);
std::optional<QByteArray> cutSVG(const std::vector<Placement>& placements,
                                 const std::unordered_map<Uuid, Sticker>& stickers,
                                 const SheetSettings& settings);

// The cuts of the placements in document order.
std::vector<SVGCutPath> svgCutPaths(const std::vector<Placement>& placements,
                                    const StickerLookup& lookup);

// The path data of `path` (in the sticker's unit box) placed on the sheet in points; nothing
// when no subpath has two nodes.
std::optional<std::string> svgPathData(const CutPath& path, const Placement& placement);

}  // namespace glimra::PrintJobRenderer
