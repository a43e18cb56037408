#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace glimra {

// The reorderable sections of the inspector's panels. The raw value of each is its name.
enum class InspectorSectionID {
  stickers,
  layers,
  cutPath,
  alignToCanvas,
  transform,
  image,
  media,
  sheetStickers,
  background,
  cut,
  autoPack,
  file,
  libraryCutPath,
  multiAlign,
};

// The panels, each with its own sections and stored order.
enum class InspectorSectionContext { singlePlacement, sheet, libraryItem, multiSelect };

QString rawValue(InspectorSectionID id);
// An exact, case-sensitive match of a raw value; anything else is no section.
std::optional<InspectorSectionID> sectionIDFromRawValue(QStringView text);

// The storage key of a context ("sheet", ...).
QString contextName(InspectorSectionContext context);
QString coordinateSpaceName(InspectorSectionContext context);
// A section belongs to a context exactly when it is in that context's default order.
const std::vector<InspectorSectionID>& defaultSectionOrder(InspectorSectionContext context);
bool belongsTo(InspectorSectionID id, InspectorSectionContext context);

}  // namespace glimra
