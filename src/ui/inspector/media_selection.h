#pragma once

#include <QString>
#include <vector>

#include "model/custom_media_type.h"
#include "model/sheet_settings.h"

namespace glimra {

class AppState;
class UserDefaults;

// One entry of the media picker: its label and the tag that identifies it ("builtin:" and a
// media type, or "custom:" and a custom media type's ID).
struct MediaPickerEntry {
  QString label;
  QString tag;
  bool dividerBefore = false;
  bool operator==(const MediaPickerEntry&) const = default;
};

// "Name  (4.00 × 7.00 in)".
QString customMediaEntryLabel(const CustomMediaType& media);
// The entry of the custom type the sheet names, else "Custom".
QString customMediaLabel(const SheetSettings& settings, const std::vector<CustomMediaType>& list);
// The custom type the sheet uses when the list has it.
std::optional<CustomMediaType> selectedCustomMediaType(const SheetSettings& settings,
                                                       const std::vector<CustomMediaType>& list);

std::vector<MediaPickerEntry> mediaPickerEntries(const SheetSettings& settings,
                                                 const std::vector<CustomMediaType>& list);
// The tag the picker shows as selected; "builtin:custom" (matching no entry) for custom media
// without an ID.
QString mediaSelectionTag(const SheetSettings& settings);

// Switches the sheet to the media of `tag`, one field per assignment through the state's
// sheet-settings setter; choosing the media already in use, or a tag that names nothing,
// changes nothing.
void applyMediaSelection(AppState& state, const QString& tag,
                         const std::vector<CustomMediaType>& list);

}  // namespace glimra
