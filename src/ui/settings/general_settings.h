#pragma once

#include <QString>
#include <string_view>
#include <vector>

#include "model/custom_media_type.h"
#include "model/media_type.h"
#include "platform/uuid.h"

namespace glimra {

class UserDefaults;

// The application-wide preferences the General tab edits, as plain functions on the user
// defaults, so that the tab's widgets only bind and the rules can be tested without them.

inline constexpr std::string_view kToolbarShowsLabelsKey = "toolbarShowsLabels";
inline constexpr std::string_view kShowRulersKey = "showRulers";
inline constexpr std::string_view kAutoSaveKey = "autoSave";
inline constexpr std::string_view kAutoRemoveFinishedPrintJobsKey = "autoRemoveFinishedPrintJobs";
inline constexpr std::string_view kDefaultMediaTypeKey = "defaultMediaType";
inline constexpr std::string_view kDefaultStickerGapKey = "defaultStickerGapMM";
inline constexpr std::string_view kDefaultLeftMarginKey = "defaultLeftMarginMM";
inline constexpr std::string_view kDefaultPackMaxStickerSizeKey = "defaultPackMaxStickerSizeMM";
inline constexpr std::string_view kDefaultPackAllowsRotationKey = "defaultPackAllowsRotation";
inline constexpr std::string_view kDefaultCropRasterToCutLineKey = "defaultCropRasterToCutLine";

// A stored boolean or number, else the value the tab shows while the key has none.
bool storedFlag(const UserDefaults& defaults, std::string_view key, bool fallback);
double storedNumber(const UserDefaults& defaults, std::string_view key, double fallback);

// The media the picker shows for the stored text: "printOnly" and "custom" are themselves,
// any other text counts as print and cut (the text itself stays until the user picks).
MediaType defaultMediaTypeSelection(std::string_view stored);

// The Max size field edits inches; the stored cap is in millimetres, 0 meaning none. A
// negative or not-a-number product stores 0.
double maxStickerSizeInches(double storedMM);
double maxStickerSizeMM(double inches);

void addCustomMediaType(UserDefaults& defaults, const CustomMediaType& media);
// Removes every entry with this ID; the others keep their order.
void deleteCustomMediaType(UserDefaults& defaults, const Uuid& id);

// "4.00 × 7.00 in".
QString customMediaSizeText(const CustomMediaType& media);

// Writes the tab's own defaults back, key by key; custom media survive.
void resetGeneralDefaults(UserDefaults& defaults);

}  // namespace glimra
