/*
 * Converts section and context enumerators to strings and back, and holds the order of sections
 * each context starts with. Raw values go both ways through one table indexed by the enumerator,
 * and membership is read from the default orders, so a section joins a context by being listed
 * there.
 */
#include "ui/inspector/inspector_section_id.h"

#include <algorithm>
#include <array>

namespace glimra {

namespace {

// Entries must stand in the order InspectorSectionID declares them: cutPath has the value 2 and
// reads kRawValues[2]. A section added to the enum needs its entry at the same position.
constexpr std::array<const char*, 14> kRawValues{
    "stickers", "layers", "cutPath",        "alignToCanvas", "transform",
    "image",    "media",  "sheetStickers",  "background",    "cut",
    "autoPack", "file",   "libraryCutPath", "multiAlign",
};

}  // namespace

QString rawValue(InspectorSectionID id) {
  // The bounds check makes an id beyond the table throw std::out_of_range.
  return QString::fromLatin1(kRawValues.at(static_cast<std::size_t>(id)));
}

std::optional<InspectorSectionID> sectionIDFromRawValue(QStringView text) {
  for (std::size_t i = 0; i < kRawValues.size(); ++i) {
    if (text == QLatin1String(kRawValues[i])) return static_cast<InspectorSectionID>(i);
  }
  return std::nullopt;
}

QString contextName(InspectorSectionContext context) {
  switch (context) {
    case InspectorSectionContext::singlePlacement:
      return QStringLiteral("singlePlacement");
    case InspectorSectionContext::sheet:
      return QStringLiteral("sheet");
    case InspectorSectionContext::libraryItem:
      return QStringLiteral("libraryItem");
    case InspectorSectionContext::multiSelect:
      return QStringLiteral("multiSelect");
  }
  // Only a value outside the four enumerators gets here, and it yields a null string.
  return {};
}

QString coordinateSpaceName(InspectorSectionContext context) {
  return QStringLiteral("inspector-sections-") + contextName(context);
}

const std::vector<InspectorSectionID>& defaultSectionOrder(InspectorSectionContext context) {
  using ID = InspectorSectionID;
  // The lists are built on the first call and last until the program ends, so the returned
  // reference stays valid.
  static const std::vector<ID> singlePlacement{ID::stickers,      ID::layers,    ID::cutPath,
                                               ID::alignToCanvas, ID::transform, ID::image};
  static const std::vector<ID> sheet{ID::media, ID::sheetStickers, ID::background, ID::cut,
                                     ID::autoPack};
  static const std::vector<ID> libraryItem{ID::file, ID::libraryCutPath};
  static const std::vector<ID> multiSelect{ID::multiAlign};
  switch (context) {
    case InspectorSectionContext::singlePlacement:
      return singlePlacement;
    case InspectorSectionContext::sheet:
      return sheet;
    case InspectorSectionContext::libraryItem:
      return libraryItem;
    case InspectorSectionContext::multiSelect:
      break;
  }
  return multiSelect;
}

bool belongsTo(InspectorSectionID id, InspectorSectionContext context) {
  const auto& order = defaultSectionOrder(context);
  return std::find(order.begin(), order.end(), id) != order.end();
}

}  // namespace glimra
