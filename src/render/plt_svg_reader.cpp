#include "render/plt_svg_reader.h"

#include <QXmlStreamReader>
#include <optional>
#include <string>

#include "model/svg_length.h"
#include "platform/number_text.h"
#include "render/output_units.h"
#include "render/plain_xml_scanner.h"
#include "render/plt_error.h"

namespace glimra::PLTEncoder {
namespace {

constexpr double kDefaultHeightMM = 177.8;
constexpr double kPointsToMM = kMMPerInch / kPointsPerInch;

std::string_view trimSpacesAndTabs(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A number that fills the whole text; only spaces and tabs were trimmed, so any other
// blank left in front makes it no number.
std::optional<double> readNumber(std::string_view text) {
  if (!text.empty() && std::string_view("\n\r\f\v").find(text.front()) != std::string_view::npos) {
    return std::nullopt;
  }
  return parseNumber(text);
}

std::optional<std::string> attribute(const QXmlStreamAttributes& attributes,
                                     std::string_view name) {
  const QLatin1StringView wanted(name.data(), static_cast<qsizetype>(name.size()));
  for (const auto& entry : attributes) {
    if (entry.qualifiedName() == wanted) return entry.value().toString().toStdString();
  }
  return std::nullopt;
}

std::optional<std::string_view> attribute(const std::vector<PlainXml::Attribute>& attributes,
                                          std::string_view name) {
  for (const auto& entry : attributes) {
    if (entry.name == name) return entry.value;
  }
  return std::nullopt;
}

std::string asciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

struct PathCollector {
  ParsedSVG result;
  double coordToMM = 1;

  // `attributes` are the element's, as either reader gives them.
  template <class Attributes>
  void startElement(std::string_view name, const Attributes& attributes) {
    if (attributes.empty()) return;
    if (name == "svg") {
      const auto height = attribute(attributes, "height");
      if (!height) return;
      result.sheetHeightMM = parseLengthMM(*height);
      coordToMM = svgLengthUnitEnding(*height) == &svgLengthUnit("pt") ? kPointsToMM : 1;
    } else if (name == "path") {
      const auto d = attribute(attributes, "d");
      const auto stroke = attribute(attributes, "stroke");
      if (!d || !stroke) return;
      SVGPath path;
      path.isPerf = asciiLower(std::string(*stroke)) == "#ff8800";
      for (auto& polyline : parsePathData(*d)) {
        if (polyline.size() > 1) path.subPaths.push_back(std::move(polyline));
      }
      if (!path.subPaths.empty()) result.paths.push_back(std::move(path));
    }
  }
};

}  // namespace

double parseLengthMM(std::string_view text) {
  // A cut SVG gives its height in millimetres or in points; any other text is read as a
  // number of millimetres.
  const SVGLengthUnit* unit = svgLengthUnitEnding(text);
  const bool points = unit == &svgLengthUnit("pt");
  if (!points && unit != &svgLengthUnit("mm"))
    return readNumber(trimSpacesAndTabs(text)).value_or(kDefaultHeightMM);
  const auto number =
      readNumber(trimSpacesAndTabs(text.substr(0, text.size() - unit->suffix.size())));
  if (!points) return number.value_or(kDefaultHeightMM);
  // A seven-inch sheet, computed in inches as a height in points would have been.
  if (!number) return 7 * kMMPerInch;
  return *number * kMMPerInch / unit->perInch;
}

ParsedSVG parseSVG(const QByteArray& svg) {
  // The application's own cut SVGs are plain and read quickly; anything else, including
  // every malformed text and its error message, goes through the general XML reader.
  PathCollector collector;
  const bool plain = PlainXml::scan(
      {svg.constData(), static_cast<std::size_t>(svg.size())},
      [&collector](std::string_view name, const std::vector<PlainXml::Attribute>& attributes) {
        collector.startElement(name, attributes);
      });
  if (!plain) {
    collector = {};
    QXmlStreamReader reader(svg);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
      if (reader.readNext() != QXmlStreamReader::StartElement) continue;
      collector.startElement(reader.qualifiedName().toString().toStdString(), reader.attributes());
    }
    if (reader.hasError()) throw PLTError::parseError(reader.errorString().toStdString());
  }
  if (collector.coordToMM != 1) {
    for (auto& path : collector.result.paths) {
      for (auto& polyline : path.subPaths) {
        for (auto& point : polyline) point = point * collector.coordToMM;
      }
    }
  }
  return std::move(collector.result);
}

}  // namespace glimra::PLTEncoder
