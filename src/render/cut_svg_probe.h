#pragma once

#include <QByteArray>
#include <map>
#include <optional>
#include <string>

#include "model/geometry_types.h"

namespace glimra {

// Reads the sheet size back from a cut SVG: every `svg` element (in any letter case) that
// states a size replaces the one before. A document that cannot be read, or states no
// size, leaves the 4 x 7 inch sheet.
struct CutSVGProbe {
  double widthMM = 101.6;
  double heightMM = 177.8;

  // Looks at one element as the parser starts it.
  void startElement(const std::string& name, const std::map<std::string, std::string>& attributes);

  // A fresh probe run over the document.
  static CutSVGProbe read(const QByteArray& svg);

  friend bool operator==(const CutSVGProbe&, const CutSVGProbe&) = default;
};

// The element's size in millimetres: its width and height when both read as lengths
// above zero, else the last two of its view box's four numbers (taken as millimetres).
std::optional<Size> svgSizeInMM(const std::map<std::string, std::string>& attributes);

// A length with an optional unit (mm, pt, px, in or cm, in any letter case, spaces
// allowed before it) in millimetres; a bare number is millimetres.
std::optional<double> svgLengthInMM(const std::optional<std::string>& value);

}  // namespace glimra
