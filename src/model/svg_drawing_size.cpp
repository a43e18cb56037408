/*
 * Works out an SVG drawing's size in its true proportion. The document's outermost element is read
 * for its width and height or its view box, and the whole-pixel size Qt states is then brought to
 * that aspect ratio. When the document gives nothing usable, a valid stated size passes through
 * unchanged.
 */
#include "model/svg_drawing_size.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <string>

#include "model/svg_import.h"
#include "platform/ascii_text.h"
#include "platform/number_text.h"

namespace glimra {
namespace {

std::optional<std::string> attribute(const QXmlStreamAttributes& attributes, const char* name) {
  for (const auto& item : attributes) {
    if (item.qualifiedName() == QLatin1String(name)) return item.value().toString().toStdString();
  }
  return std::nullopt;
}

// A side of the document: a length, or a percentage of the view box's side.
std::optional<double> side(const std::optional<std::string>& text, std::optional<double> viewBox) {
  if (!text) return std::nullopt;
  std::string_view value = trimAsciiSpace(*text);
  if (value.ends_with('%')) {
    value.remove_suffix(1);
    const auto percent = parseNumber(trimAsciiSpace(value));
    if (!percent || !viewBox) return std::nullopt;
    // With a view box 200 wide, "50%" gives 50 / 100 * 200 = 100.
    return *percent / 100 * *viewBox;
  }
  return parseSVGLength(value);
}

bool usable(const Size& size) {
  // The ratio is tested too, as two finite sides can still overflow when divided, such as 1e200 by
  // 1e-200.
  return size.width > 0 && size.height > 0 && std::isfinite(size.width) &&
         std::isfinite(size.height) && std::isfinite(size.width / size.height);
}

}  // namespace

std::optional<Size> SVGDrawingSize::ofDocument(QIODevice& device) {
  QXmlStreamReader xml(&device);
  // With namespace processing on, a prefix that is never declared would be an XML error and end
  // the reading.
  xml.setNamespaceProcessing(false);
  while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
  }
  if (xml.tokenType() != QXmlStreamReader::StartElement) return std::nullopt;
  if (xml.qualifiedName().compare(QLatin1String("svg"), Qt::CaseInsensitive) != 0) {
    return std::nullopt;
  }
  const QXmlStreamAttributes attributes = xml.attributes();
  auto boxText = attribute(attributes, "viewBox");
  // Attribute names are matched with their case, so the all-lowercase spelling needs a lookup of
  // its own.
  if (!boxText) boxText = attribute(attributes, "viewbox");
  const std::optional<Rect> box = boxText ? parseSVGViewBox(*boxText) : std::nullopt;
  const auto boxSide = [&](double Rect::*field) {
    return box ? std::optional<double>(*box.*field) : std::nullopt;
  };
  const auto width = side(attribute(attributes, "width"), boxSide(&Rect::width));
  const auto height = side(attribute(attributes, "height"), boxSide(&Rect::height));
  // As Qt draws it: the view box stretched over the width and height, or over its own size
  // when they are not both given.
  if (width && height && usable(Size{*width, *height})) return Size{*width, *height};
  if (box && usable(Size{box->width, box->height})) return Size{box->width, box->height};
  return std::nullopt;
}

std::optional<QSizeF> SVGDrawingSize::of(QSize stated, const QByteArray& data) {
  if (!stated.isValid() || stated.isEmpty()) return std::nullopt;
  QBuffer buffer;
  buffer.setData(data);
  std::optional<Size> own;
  if (buffer.open(QIODevice::ReadOnly)) own = ofDocument(buffer);
  return inProportion(QSizeF(stated), own);
}

QSizeF SVGDrawingSize::inProportion(QSizeF stated, std::optional<Size> own) {
  if (!own || !usable(*own)) return stated;
  const double aspect = own->width / own->height;
  // For a stated 46 x 31 and an own size of 13 x 9, the aspect is 1.444 and the result 46 x 31.85.
  const QSizeF sized = stated.width() >= stated.height()
                           ? QSizeF(stated.width(), stated.width() / aspect)
                           : QSizeF(stated.height() * aspect, stated.height());
  // An aspect that underflows to 0 passes usable(), but dividing by it gives infinity, which is
  // caught here.
  if (!(sized.width() > 0) || !(sized.height() > 0) || !std::isfinite(sized.width()) ||
      !std::isfinite(sized.height())) {
    return stated;
  }
  return sized;
}

}  // namespace glimra
