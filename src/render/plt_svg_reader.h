#pragma once

#include <QByteArray>
#include <string_view>
#include <vector>

#include "render/plt_path_data.h"

namespace glimra::PLTEncoder {

// One cut path of the SVG: its polylines (each of two points or more) in millimetres, and
// whether its stroke marks it as a perforation.
struct SVGPath {
  std::vector<Polyline> subPaths;
  bool isPerf = false;

  friend bool operator==(const SVGPath&, const SVGPath&) = default;
};

struct ParsedSVG {
  std::vector<SVGPath> paths;  // document order
  double sheetHeightMM = 177.8;
};

// Reads the stroked paths of a cut SVG; throws PLTError::parseError when the bytes are not
// well-formed XML.
ParsedSVG parseSVG(const QByteArray& svg);

// The sheet height from the root's `height` text ("177.8mm", "504pt" or a bare number in
// millimetres); 177.8 mm when it does not read as a number.
double parseLengthMM(std::string_view text);

}  // namespace glimra::PLTEncoder
