/*
 * Turns the sheet's media choice into picker entries and string tags, and turns a picked tag back
 * into edits of the sheet settings. Both directions build and split tags with the same two
 * prefixes, so the tag for the current settings can be compared directly with the entries' tags.
 * Lookups go by custom type ID through the caller's list. Applying a tag resolves it fully before
 * the first edit, so a tag that fails to resolve leaves the sheet untouched.
 */
#include "ui/inspector/media_selection.h"

#include <functional>

#include "platform/json.h"
#include "platform/number_text.h"
#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "ui/inspector/sheet_settings_edit.h"

namespace glimra {

namespace {

const QString kBuiltinPrefix = QStringLiteral("builtin:");
const QString kCustomPrefix = QStringLiteral("custom:");

QString builtinTag(MediaType type) {
  return kBuiltinPrefix + QString::fromLatin1(json::enumText(type).data());
}

QString customTag(const Uuid& id) {
  return kCustomPrefix + QString::fromStdString(id.text());
}

}  // namespace

QString customMediaEntryLabel(const CustomMediaType& media) {
  // The three texts go through one arg call, which substitutes them in a single pass, so a name
  // that itself contains "%2" is shown as typed.
  return QStringLiteral("%1  (%2 \u00D7 %3 in)")
      .arg(QString::fromStdString(media.name),
           QString::fromStdString(formatFixed(media.widthInches, 2)),
           QString::fromStdString(formatFixed(media.heightInches, 2)));
}

std::optional<CustomMediaType> selectedCustomMediaType(const SheetSettings& settings,
                                                       const std::vector<CustomMediaType>& list) {
  // An ID left on a sheet with built-in media is ignored: the media type decides first, then the
  // ID.
  if (settings.mediaType != MediaType::custom || !settings.customMediaTypeID) return std::nullopt;
  for (const CustomMediaType& media : list) {
    if (media.id == *settings.customMediaTypeID) return media;
  }
  return std::nullopt;
}

QString customMediaLabel(const SheetSettings& settings, const std::vector<CustomMediaType>& list) {
  const auto media = selectedCustomMediaType(settings, list);
  return media ? customMediaEntryLabel(*media) : QStringLiteral("Custom");
}

std::vector<MediaPickerEntry> mediaPickerEntries(const SheetSettings& settings,
                                                 const std::vector<CustomMediaType>& list) {
  std::vector<MediaPickerEntry> entries{
      {QStringLiteral("Sticker 4 x 7 in  (Print + Cut)"), builtinTag(MediaType::printAndCut)},
      {QStringLiteral("Photo 4 x 6 in  (Print only)"), builtinTag(MediaType::printOnly)},
  };
  // The divider goes above the first custom entry only, setting the custom group apart from the
  // built-in one.
  for (std::size_t i = 0; i < list.size(); ++i) {
    entries.push_back({customMediaEntryLabel(list[i]), customTag(list[i].id), i == 0});
  }
  // A sheet can name a custom type that the list no longer has. It gets an entry of its own so
  // that the selected tag still matches something; picking that entry changes nothing, because its
  // ID is not found in the list.
  if (settings.mediaType == MediaType::custom && settings.customMediaTypeID &&
      !selectedCustomMediaType(settings, list)) {
    entries.push_back({QStringLiteral("Custom"), customTag(*settings.customMediaTypeID)});
  }
  return entries;
}

QString mediaSelectionTag(const SheetSettings& settings) {
  if (settings.mediaType == MediaType::custom && settings.customMediaTypeID) {
    return customTag(*settings.customMediaTypeID);
  }
  return builtinTag(settings.mediaType);
}

void applyMediaSelection(AppState& state, const QString& tag,
                         const std::vector<CustomMediaType>& list) {
  if (tag.startsWith(kBuiltinPrefix)) {
    const auto type = json::enumFromText<MediaType>(tag.mid(kBuiltinPrefix.size()).toStdString());
    if (!type) return;
    const SheetSettings& current = state.sheetSettings();
    // A leftover custom ID counts as a difference, so picking the built-in type again still clears
    // it.
    if (current.mediaType == *type && !current.customMediaTypeID) return;
    editSheetSettings(state, [&](SheetSettings& s) { s.mediaType = *type; });
    editSheetSettings(state, [](SheetSettings& s) { s.customMediaTypeID.reset(); });
    // Built-in media take their pressures from the user defaults. With 38 stored for the kiss cut
    // and nothing for the perf cut, the sheet gets 38 and 53.
    const double kiss = state.defaults().number("defaultKissCutPressure").value_or(42);
    const double perf = state.defaults().number("defaultPerfCutPressure").value_or(53);
    editSheetSettings(state, [&](SheetSettings& s) { s.knifePressure = kiss; });
    editSheetSettings(state, [&](SheetSettings& s) { s.perfCut.knifePressure = perf; });
    return;
  }
  if (!tag.startsWith(kCustomPrefix)) return;
  const auto id = Uuid::parse(tag.mid(kCustomPrefix.size()).toStdString());
  if (!id) return;
  const CustomMediaType* media = nullptr;
  for (const CustomMediaType& entry : list) {
    if (entry.id == *id) {
      media = &entry;
      break;
    }
  }
  if (!media) return;
  const SheetSettings& current = state.sheetSettings();
  // Leaving here when the type is already in use keeps a knife pressure that was changed since it
  // was chosen.
  if (current.mediaType == MediaType::custom && current.customMediaTypeID == media->id) return;
  // The copy keeps the values steady through the edits below, whatever they cause to happen to the
  // caller's list.
  const CustomMediaType chosen = *media;
  editSheetSettings(state, [](SheetSettings& s) { s.mediaType = MediaType::custom; });
  editSheetSettings(state, [&](SheetSettings& s) { s.customMediaTypeID = chosen.id; });
  editSheetSettings(state, [&](SheetSettings& s) { s.customWidthInches = chosen.widthInches; });
  editSheetSettings(state, [&](SheetSettings& s) { s.customHeightInches = chosen.heightInches; });
  editSheetSettings(state, [&](SheetSettings& s) { s.customSupportsCut = chosen.supportsCut; });
  editSheetSettings(state, [&](SheetSettings& s) { s.knifePressure = chosen.defaultKissPressure; });
  editSheetSettings(
      state, [&](SheetSettings& s) { s.perfCut.knifePressure = chosen.defaultPerfPressure; });
}

}  // namespace glimra
