/*
 * Holds the rules behind the general preferences: fallbacks for missing keys, unit conversion,
 * edits of the custom media list and the reset. The functions keep no state of their own; whatever
 * lasts goes through the UserDefaults passed in.
 */
#include "ui/settings/general_settings.h"

#include <cmath>

#include "model/sheet_units.h"
#include "platform/number_text.h"
#include "platform/user_defaults.h"

namespace glimra {

// The fallback applies only when the key yields no value, so a stored false stays false.
bool storedFlag(const UserDefaults& defaults, std::string_view key, bool fallback) {
  return defaults.boolean(key).value_or(fallback);
}

double storedNumber(const UserDefaults& defaults, std::string_view key, double fallback) {
  return defaults.number(key).value_or(fallback);
}

MediaType defaultMediaTypeSelection(std::string_view stored) {
  if (stored == "printOnly") return MediaType::printOnly;
  if (stored == "custom") return MediaType::custom;
  return MediaType::printAndCut;
}

double maxStickerSizeInches(double storedMM) {
  return storedMM / kMMPerInch;
}

double maxStickerSizeMM(double inches) {
  const double mm = inches * kMMPerInch;
  // NaN needs its own test because comparing it with 0 is false. For example, 2 in gives 50.8 mm,
  // while -1 in gives -25.4 and so 0.
  if (std::isnan(mm) || mm < 0) return 0;
  return mm;
}

// The list is stored as one text, so adding an entry reads, extends and rewrites all of it.
void addCustomMediaType(UserDefaults& defaults, const CustomMediaType& media) {
  std::vector<CustomMediaType> list = CustomMediaType::stored(defaults);
  list.push_back(media);
  defaults.setText(kCustomMediaTypesKey, CustomMediaType::encodeList(list));
}

void deleteCustomMediaType(UserDefaults& defaults, const Uuid& id) {
  std::vector<CustomMediaType> list = CustomMediaType::stored(defaults);
  std::erase_if(list, [&](const CustomMediaType& media) { return media.id == id; });
  defaults.setText(kCustomMediaTypesKey, CustomMediaType::encodeList(list));
}

QString customMediaSizeText(const CustomMediaType& media) {
  return QString::fromStdString(formatFixed(media.widthInches, 2)) + QStringLiteral(" \u00D7 ") +
         QString::fromStdString(formatFixed(media.heightInches, 2)) + QStringLiteral(" in");
}

void resetGeneralDefaults(UserDefaults& defaults) {
  defaults.setBool(kToolbarShowsLabelsKey, false);
  defaults.setBool(kShowRulersKey, true);
  defaults.setBool(kAutoSaveKey, false);
  defaults.setBool(kAutoRemoveFinishedPrintJobsKey, false);
  defaults.setText(kDefaultMediaTypeKey, "printAndCut");
  defaults.setNumber(kDefaultStickerGapKey, 2);
  defaults.setNumber(kDefaultLeftMarginKey, 2);
  // In millimetres; the tab shows it as about 1.77 in.
  defaults.setNumber(kDefaultPackMaxStickerSizeKey, 45);
  defaults.setBool(kDefaultPackAllowsRotationKey, true);
  defaults.setBool(kDefaultCropRasterToCutLineKey, true);
}

}  // namespace glimra
