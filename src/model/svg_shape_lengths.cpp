#include "model/svg_shape_lengths.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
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

// Where each attribute's value is written in the start tag `tag` (its text from its "<"):
// its offset from the tag's start and its length, by the attribute's name. The attributes are
// taken one after the other, so text inside one value that looks like another attribute is
// never taken for it.
std::vector<std::pair<QString, std::pair<qsizetype, qsizetype>>> valueSpans(QStringView tag) {
  static const QRegularExpression attribute(QStringLiteral(R"(\s([^\s=/>]+)\s*=\s*(["'])(.*?)\2)"),
                                            QRegularExpression::DotMatchesEverythingOption);
  std::vector<std::pair<QString, std::pair<qsizetype, qsizetype>>> spans;
  const QString text = tag.toString();
  for (auto it = attribute.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    spans.push_back({match.captured(1), {match.capturedStart(3), match.capturedLength(3)}});
  }
  return spans;
}

// The rewrites of one shape's start tag, which runs from `tagStart` to `tagEnd` of `text`.
// The value written may hold references: the whole of it is replaced by the number the
// import reads from the value they stand for.
void collect(const QString& text, qsizetype tagStart, qsizetype tagEnd, const ShapeLengths& shape,
             const QXmlStreamAttributes& attributes, std::vector<Replacement>& into) {
  const auto spans = valueSpans(QStringView(text).mid(tagStart, tagEnd - tagStart));
  for (const std::string_view name : shape.attributes) {
    if (name.empty()) continue;
    const QString attributeName = QString::fromLatin1(name.data(), qsizetype(name.size()));
    if (!attributes.hasAttribute(attributeName)) continue;
    const QString value = attributes.value(attributeName).toString();
    if (!hasUnit(value)) continue;
    const auto read = parseSVGNumber(value.toStdString());
    if (!read) continue;
    const auto span = std::find_if(spans.begin(), spans.end(), [&](const auto& written) {
      return written.first == attributeName;
    });
    if (span == spans.end()) continue;
    into.push_back(
        {tagStart + span->second.first, span->second.second, QString::number(*read, 'g', 17)});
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

  // Replaced from the last in the text, so the offsets of those before it stay good: a tag
  // lists its lengths in any order.
  std::sort(replacements.begin(), replacements.end(),
            [](const Replacement& a, const Replacement& b) { return a.from < b.from; });
  QString rewritten = text;
  for (auto it = replacements.rbegin(); it != replacements.rend(); ++it) {
    rewritten.replace(it->from, it->length, it->text);
  }
  return rewritten.toUtf8();
}

}  // namespace glimra
