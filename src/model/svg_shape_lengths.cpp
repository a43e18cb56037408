#include "model/svg_shape_lengths.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "model/svg_path_data.h"

namespace glimra {
namespace {

// The lengths the import reads of each basic shape.
struct ShapeLengths {
  std::string_view element;
  std::array<std::string_view, 6> attributes;
};

constexpr std::array<ShapeLengths, 4> kShapeLengths{{
    {"rect", {"x", "y", "width", "height", "rx", "ry"}},
    {"circle", {"cx", "cy", "r"}},
    {"ellipse", {"cx", "cy", "rx", "ry"}},
    {"line", {"x1", "y1", "x2", "y2"}},
}};

const ShapeLengths* shapeLengths(const QString& element) {
  for (const ShapeLengths& shape : kShapeLengths) {
    if (element.compare(QLatin1String(shape.element.data(), qsizetype(shape.element.size())),
                        Qt::CaseInsensitive) == 0) {
      return &shape;
    }
  }
  return nullptr;
}

// A value the renderer could read otherwise than the import: one ending in a letter or a
// percent sign.
bool hasUnit(QStringView value) {
  const QStringView trimmed = value.trimmed();
  return !trimmed.isEmpty() && (trimmed.back().isLetter() || trimmed.back() == u'%');
}

struct Replacement {
  qsizetype from = 0;
  qsizetype length = 0;
  QString text;
};

// The value of `name` in the start tag `tag` (its text from its "<"), where it is written as
// `value` without references; its offset from the tag's start and its length.
std::optional<std::pair<qsizetype, qsizetype>> valueSpan(QStringView tag, const QString& name,
                                                         const QString& value) {
  const QRegularExpression pattern(
      QStringLiteral(R"(\s%1\s*=\s*(["'])(.*?)\1)").arg(QRegularExpression::escape(name)),
      QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch match = pattern.match(tag.toString());
  if (!match.hasMatch() || match.capturedView(2) != value) return std::nullopt;
  return std::pair{match.capturedStart(2), match.capturedLength(2)};
}

// The rewrites of one shape's start tag, which runs from `tagStart` to `tagEnd` of `text`.
void collect(const QString& text, qsizetype tagStart, qsizetype tagEnd, const ShapeLengths& shape,
             const QXmlStreamAttributes& attributes, std::vector<Replacement>& into) {
  const QStringView tag = QStringView(text).mid(tagStart, tagEnd - tagStart);
  for (const std::string_view name : shape.attributes) {
    if (name.empty()) continue;
    const QString attributeName = QString::fromLatin1(name.data(), qsizetype(name.size()));
    if (!attributes.hasAttribute(attributeName)) continue;
    const QString value = attributes.value(attributeName).toString();
    if (!hasUnit(value)) continue;
    const auto read = parseSVGNumber(value.toStdString());
    const auto span = read ? valueSpan(tag, attributeName, value) : std::nullopt;
    if (!span) continue;
    into.push_back({tagStart + span->first, span->second, QString::number(*read, 'g', 17)});
  }
}

}  // namespace

QByteArray svgShapeLengthsInUserUnits(const QByteArray& data) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(data);
  if (utf8.hasError()) return data;

  std::vector<Replacement> replacements;
  QXmlStreamReader xml(text);
  xml.setNamespaceProcessing(false);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const ShapeLengths* shape = shapeLengths(xml.qualifiedName().toString());
    if (!shape) continue;
    // A start tag is read to its end; no "<" stands unescaped inside it, so the last one
    // before its end opens it.
    const qsizetype tagEnd = xml.characterOffset();
    const qsizetype tagStart = text.lastIndexOf(u'<', tagEnd - 1);
    if (tagStart >= 0) collect(text, tagStart, tagEnd, *shape, xml.attributes(), replacements);
  }
  if (replacements.empty()) return data;

  QString rewritten = text;
  // From the last, so the offsets of those before stay good.
  for (auto it = replacements.rbegin(); it != replacements.rend(); ++it) {
    rewritten.replace(it->from, it->length, it->text);
  }
  return rewritten.toUtf8();
}

}  // namespace glimra
