/*
 * Finds the sheet size in a cut SVG by streaming through its elements. The reader hands each start
 * tag with its attributes to the probe, which ignores everything but svg elements and overwrites
 * its size whenever one states a usable size. The size comes from width and height if possible and
 * from the view box otherwise, so the defaults survive only when neither gives one.
 */
#include "render/cut_svg_probe.h"

#include <QXmlStreamReader>
#include <string_view>
#include <vector>

#include "model/svg_length.h"
#include "platform/ascii_text.h"
#include "platform/number_text.h"

namespace glimra {
namespace {

std::string asciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::optional<std::string> attribute(const std::map<std::string, std::string>& attributes,
                                     const std::string& name) {
  const auto found = attributes.find(name);
  if (found == attributes.end()) return std::nullopt;
  return found->second;
}

// Commas and white space both separate, so "0,0 101.6,177.8" gives four numbers. Words that are
// not numbers are dropped rather than failing the whole list.
std::vector<double> viewBoxNumbers(std::string text) {
  for (char& c : text) {
    if (c == ',') c = ' ';
  }
  std::vector<double> numbers;
  std::size_t index = 0;
  while (index < text.size()) {
    while (index < text.size() && isAsciiSpace(text[index])) ++index;
    const std::size_t begin = index;
    while (index < text.size() && !isAsciiSpace(text[index])) ++index;
    // White space at the end of the text leaves an empty word.
    if (index == begin) continue;
    if (const auto number = parseNumber(std::string_view(text).substr(begin, index - begin))) {
      numbers.push_back(*number);
    }
  }
  return numbers;
}

}  // namespace

std::optional<double> svgLengthInMM(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  return svgLengthIn(*value, svgLengthUnit("mm").perInch);
}

std::optional<Size> svgSizeInMM(const std::map<std::string, std::string>& attributes) {
  const auto width = svgLengthInMM(attribute(attributes, "width"));
  const auto height = svgLengthInMM(attribute(attributes, "height"));
  // Width and height count only as a pair; if one is missing or not above zero, the other is
  // ignored too.
  if (width && height && *width > 0 && *height > 0) return Size{*width, *height};

  auto viewBox = attribute(attributes, "viewBox");
  if (!viewBox) viewBox = attribute(attributes, "viewbox");
  if (!viewBox) return std::nullopt;
  const std::vector<double> numbers = viewBoxNumbers(*viewBox);
  // The first two numbers are the origin and play no part in the size.
  if (numbers.size() == 4 && numbers[2] > 0 && numbers[3] > 0) return Size{numbers[2], numbers[3]};
  return std::nullopt;
}

void CutSVGProbe::startElement(const std::string& name,
                               const std::map<std::string, std::string>& attributes) {
  if (asciiLower(name) != "svg") return;
  if (const auto size = svgSizeInMM(attributes)) {
    widthMM = size->width;
    heightMM = size->height;
  }
}

CutSVGProbe CutSVGProbe::read(const QByteArray& svg) {
  CutSVGProbe probe;
  QXmlStreamReader reader(svg);
  // Without namespace processing an undeclared prefix is no error, so it cannot end the reading
  // early.
  reader.setNamespaceProcessing(false);
  // atEnd also turns true on a parse error, so a broken document keeps the size found before the
  // break.
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    std::map<std::string, std::string> attributes;
    for (const auto& entry : reader.attributes()) {
      attributes[entry.qualifiedName().toString().toStdString()] =
          entry.value().toString().toStdString();
    }
    probe.startElement(reader.qualifiedName().toString().toStdString(), attributes);
  }
  return probe;
}

}  // namespace glimra
