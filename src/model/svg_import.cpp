/*
 * Turns an SVG document into cut subpaths laid out in a unit box. A walker passes through the XML
 * with a stack of accumulated transforms and collects the drawn shapes in document coordinates,
 * along with the view box. The import then maps their points from the view box, or from the
 * shapes' bounds when there is none, onto the unit square or a centred part of it. The parsers at
 * the end serve the walker and can also be called on their own.
 */
#include "model/svg_import.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "model/svg_length.h"
#include "model/svg_path_data.h"
#include "platform/ascii_text.h"
#include "platform/number_text.h"

namespace glimra {
namespace {

constexpr double kRadiansPerDegree = 3.141592653589793 / 180;

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Builds one transform from its lowercase name and its numbers. An unknown name or too few numbers
// gives nothing, and parseSVGTransform then skips that item and carries on.
std::optional<AffineTransform> transformItem(const std::string& name,
                                             const std::vector<double>& args) {
  const auto arg = [&](std::size_t i, double fallback) {
    return i < args.size() ? args[i] : fallback;
  };
  if (name == "matrix") {
    if (args.size() < 6) return std::nullopt;
    return AffineTransform{args[0], args[1], args[2], args[3], args[4], args[5]};
  }
  if (name == "translate") return AffineTransform::translation(arg(0, 0), arg(1, 0));
  if (name == "scale") {
    const double sx = arg(0, 1);
    return AffineTransform::scale(sx, arg(1, sx));
  }
  if (args.empty()) return std::nullopt;
  const double angle = args[0] * kRadiansPerDegree;
  if (name == "rotate") {
    const AffineTransform turn = AffineTransform::rotation(angle);
    if (args.size() < 3) return turn;
    // Moves the centre to the origin, turns, and moves it back, so with a centre of (10, 5) the
    // point (10, 5) stays where it is.
    return AffineTransform::translation(-args[1], -args[2])
        .followedBy(turn)
        .followedBy(AffineTransform::translation(args[1], args[2]));
  }
  if (name == "skewx") return AffineTransform{1, 0, std::tan(angle), 1, 0, 0};
  if (name == "skewy") return AffineTransform{1, std::tan(angle), 0, 1, 0, 0};
  return std::nullopt;
}

// Applies `map` to every anchor and handle; false when a result is not finite.
template <class Map>
bool mapSubpath(Subpath& subpath, Map map) {
  for (CutNode& node : subpath.nodes) {
    node.point = map(node.point);
    if (node.inHandle) node.inHandle = map(*node.inHandle);
    if (node.outHandle) node.outHandle = map(*node.outHandle);
    if (!isFinite(node.point) || (node.inHandle && !isFinite(*node.inHandle)) ||
        (node.outHandle && !isFinite(*node.outHandle))) {
      // The nodes up to here are already changed, so the caller has to drop the subpath, as both
      // callers do.
      return false;
    }
  }
  return true;
}

// Walks the elements with a stack of accumulated transforms and collects the shapes in
// document coordinates.
class SVGDocumentWalker {
 public:
  // Reads the document; when `untilViewBox`, only as far as the element that sets the view
  // box, which never changes after.
  void run(const QByteArray& data, bool untilViewBox = false) {
    QXmlStreamReader xml(data);
    // Prefixes are not resolved, so an undeclared one does not stop the reader.
    xml.setNamespaceProcessing(false);
    // atEnd() is also true after an XML error, so a broken document keeps the shapes read before
    // it.
    while (!xml.atEnd() && !(untilViewBox && viewBox)) {
      switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
          startElement(lowered(xml.qualifiedName().toString().toStdString()), xml.attributes());
          break;
        case QXmlStreamReader::EndElement:
          endElement(lowered(xml.qualifiedName().toString().toStdString()));
          break;
        default:
          break;
      }
    }
  }

  // Set by the first svg element walked that gives a usable one.
  std::optional<Rect> viewBox;
  std::vector<Subpath> subpaths;

 private:
  static bool isContainer(const std::string& name) {
    return name == "svg" || name == "g" || name == "a";
  }

  // Elements whose content is never drawn where it stands: their whole subtree is skipped.
  static bool isUndrawn(const std::string& name) {
    static constexpr std::array<std::string_view, 6> names{"defs",    "clippath", "mask",
                                                           "pattern", "marker",   "symbol"};
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  // Looks at the display attribute and at the inline style, whose spaces and capitals are dropped
  // first so that "Display : None" is found too.
  static bool isHidden(const SVGAttributes& attributes) {
    if (const auto it = attributes.find("display");
        it != attributes.end() && trimAsciiSpace(it->second) == "none")
      return true;
    const auto style = attributes.find("style");
    if (style == attributes.end()) return false;
    std::string compact;
    for (const char c : style->second) {
      if (!isAsciiSpace(c))
        compact.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return compact.find("display:none") != std::string::npos;
  }

  static SVGAttributes toMap(const QXmlStreamAttributes& attributes) {
    SVGAttributes map;
    for (const auto& attribute : attributes) {
      map.emplace(attribute.qualifiedName().toString().toStdString(),
                  attribute.value().toString().toStdString());
    }
    return map;
  }

  static std::optional<std::string_view> find(const SVGAttributes& attributes,
                                              std::string_view name) {
    const auto it = attributes.find(name);
    if (it == attributes.end()) return std::nullopt;
    return std::string_view(it->second);
  }

  // The element's own transform applies first and its ancestors' after it: the point (1, 0) under
  // scale(2), in a group moved by (10, 0), goes to (2, 0) and then (12, 0).
  AffineTransform localThenTop(const SVGAttributes& attributes) const {
    return parseSVGTransform(find(attributes, "transform").value_or(""))
        .followedBy(ctmStack_.back());
  }

  void startElement(const std::string& name, const QXmlStreamAttributes& xmlAttributes) {
    // Inside a skipped subtree only the depth is counted, so that the matching end tags bring it
    // back to 0: a defs holding one path goes 1, 2, 1, 0.
    if (skippedDepth_ > 0) {
      ++skippedDepth_;
      return;
    }
    const SVGAttributes attributes = toMap(xmlAttributes);
    if (isUndrawn(name) || isHidden(attributes)) {
      skippedDepth_ = 1;
      return;
    }
    if (name == "svg" && !viewBox) readViewBox(attributes);
    if (isContainer(name)) {
      // A container pushes even without a transform, because its end tag pops an entry.
      ctmStack_.push_back(localThenTop(attributes));
      return;
    }
    std::vector<Subpath> shapes;
    if (name == "path") {
      if (const auto d = find(attributes, "d")) shapes = parseSVGPathData(*d);
    } else if (auto shape = basicShape(name, attributes)) {
      shapes.push_back(std::move(*shape));
    }
    if (shapes.empty()) return;
    const AffineTransform transform = localThenTop(attributes);
    for (Subpath& shape : shapes) {
      if (shape.nodes.size() < 2) continue;
      if (!transform.isIdentity() &&
          !mapSubpath(shape, [&](Point p) { return transform.apply(p); }))
        continue;
      subpaths.push_back(std::move(shape));
    }
  }

  void endElement(const std::string& name) {
    if (skippedDepth_ > 0) {
      --skippedDepth_;
      return;
    }
    // The identity at the bottom stays, so localThenTop has an entry to read.
    if (isContainer(name) && ctmStack_.size() >= 2) ctmStack_.pop_back();
  }

  static std::optional<Subpath> basicShape(const std::string& name,
                                           const SVGAttributes& attributes) {
    if (name == "rect") return svgRectSubpath(attributes);
    if (name == "circle") return svgCircleSubpath(attributes);
    if (name == "ellipse") return svgEllipseSubpath(attributes);
    if (name == "line") return svgLineSubpath(attributes);
    if (name == "polyline") return svgPolySubpath(attributes, false);
    if (name == "polygon") return svgPolySubpath(attributes, true);
    return std::nullopt;
  }

  void readViewBox(const SVGAttributes& attributes) {
    auto text = find(attributes, "viewBox");
    if (!text) text = find(attributes, "viewbox");
    if (text) {
      viewBox = parseSVGViewBox(*text);
      // A viewBox attribute that is present settles the matter even when it cannot be used; width
      // and height count only when it is absent.
      return;
    }
    const auto width = parseSVGLength(find(attributes, "width"));
    const auto height = parseSVGLength(find(attributes, "height"));
    if (width && height && *width > 0 && *height > 0) viewBox = Rect{0, 0, *width, *height};
  }

  std::vector<AffineTransform> ctmStack_{AffineTransform{}};
  int skippedDepth_ = 0;
};

// Handles count as well as anchors, so the box can reach beyond the drawn curve. Without points
// the width comes out as minus infinity, which sourceRectangle turns away.
Rect controlBounds(const std::vector<Subpath>& subpaths) {
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  const auto include = [&](Point p) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  };
  for (const auto& subpath : subpaths) {
    for (const auto& node : subpath.nodes) {
      include(node.point);
      if (node.inHandle) include(*node.inHandle);
      if (node.outHandle) include(*node.outHandle);
    }
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

// The rectangle of user units the walked document is stretched from; nothing without an area.
std::optional<Rect> sourceRectangle(const SVGDocumentWalker& walker) {
  const Rect source = walker.viewBox.value_or(controlBounds(walker.subpaths));
  if (!(source.width > 0) || !(source.height > 0) || !std::isfinite(source.width) ||
      !std::isfinite(source.height)) {
    return std::nullopt;
  }
  return source;
}

}  // namespace

std::optional<Rect> svgSourceRectangle(const QByteArray& data) {
  SVGDocumentWalker walker;
  // Stops at the view box; a document without one is walked to its end, so that its shapes are
  // there for the bounds.
  walker.run(data, true);
  return sourceRectangle(walker);
}

std::optional<std::vector<Subpath>> importSVGCutPath(const QByteArray& data,
                                                     std::optional<double> targetAspect) {
  SVGDocumentWalker walker;
  walker.run(data);
  if (walker.subpaths.empty()) return std::nullopt;
  const auto found = sourceRectangle(walker);
  if (!found) return std::nullopt;
  const Rect source = *found;
  std::vector<Subpath> kept = std::move(walker.subpaths);
  Rect target{0, 0, 1, 1};
  if (targetAspect && *targetAspect > 0) {
    const double a = *targetAspect;
    const double s = source.width / source.height;
    // The unit box stands for a target of aspect a, so the drawing regains its own proportion once
    // that box is stretched. A 200 x 100 source has s = 2, and a = 1 gives a band 0.5 high that
    // starts at y = 0.25.
    target = s > a ? Rect{0, (1 - a / s) / 2, 1, a / s} : Rect{(1 - s / a) / 2, 0, s / a, 1};
  }
  std::vector<Subpath> mapped;
  mapped.reserve(kept.size());
  for (Subpath& subpath : kept) {
    const bool finite = mapSubpath(subpath, [&](Point p) {
      return Point{target.x + target.width * (p.x - source.x) / source.width,
                   target.y + target.height * (p.y - source.y) / source.height};
    });
    if (finite) mapped.push_back(std::move(subpath));
  }
  if (mapped.empty()) return std::nullopt;
  return mapped;
}

// Reads the list item by item and stops at the first thing that is not a name followed by a
// bracket, returning what it has gathered by then.
AffineTransform parseSVGTransform(std::string_view text) {
  AffineTransform result;
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && (isAsciiSpace(text[i]) || text[i] == ',')) ++i;
    if (i >= text.size()) return result;
    const std::size_t nameStart = i;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
    if (i == nameStart) return result;
    const std::string name = lowered(text.substr(nameStart, i - nameStart));
    while (i < text.size() && isAsciiSpace(text[i])) ++i;
    if (i >= text.size() || text[i] != '(') return result;
    const std::size_t close = text.find(')', i + 1);
    const std::string_view args = text.substr(
        i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
    // Without a closing bracket the rest of the text is taken as the arguments, and the loop ends.
    i = close == std::string_view::npos ? text.size() : close + 1;
    // A later item applies before the earlier ones, as SVG nests them: "translate(10 0) scale(2)"
    // takes (1, 0) to (2, 0) and then to (12, 0).
    if (const auto item = transformItem(name, parseSVGNumberList(args)))
      result = item->followedBy(result);
  }
}

std::optional<double> parseSVGLength(std::optional<std::string_view> text) {
  return svgLengthIn(text, svgLengthUnit("px").perInch);
}

std::optional<Rect> parseSVGViewBox(std::string_view text) {
  const std::vector<double> numbers = parseSVGNumberList(text);
  // Written as !(x > 0) so that NaN is refused along with zero and negative sizes.
  if (numbers.size() != 4 || !(numbers[2] > 0) || !(numbers[3] > 0)) return std::nullopt;
  return Rect{numbers[0], numbers[1], numbers[2], numbers[3]};
}

}  // namespace glimra
