/*
 * Builds a sheet's settings from the user's stored defaults or from a document, writes them back
 * as JSON and works out the sheet's size. The static default functions read the user's
 * preferences, and both makeDefault() and fromJson() go through them, so new sheets and documents
 * with missing fields get the same values. sizeInches() is the one source of the size; the point
 * and millimetre versions scale it. fromJson(), toJson() and the hash each list the fields by
 * hand, so a new field has to be added to all three.
 */
#include "model/sheet_settings.h"

#include <algorithm>

#include "model/sheet_units.h"
#include "platform/hashing.h"
#include "platform/user_defaults.h"

namespace glimra {
namespace {

// An absent value gives `fallback`; a stored one is returned as it is, so any limit on its range
// is left to the caller.
double numberDefault(std::string_view key, double fallback) {
  return UserDefaults::standard().number(key).value_or(fallback);
}

// Written as a test for `>= 0` so that NaN, which fails every comparison, also becomes 0. For the
// packing size that means no cap: -5 gives 0, 45 stays 45.
double atLeastZero(double value) {
  return value >= 0 ? value : 0;
}

// JSON has no nested optional: "background" carries the image, the colour sits at the top.
void readBackground(const json::ObjectReader& object, SheetSettings& settings) {
  const json::Value* background = object.find("background");
  // A missing background, or one that is not an object, leaves both image fields absent instead of
  // failing the whole read.
  if (background == nullptr || !background->is_object()) return;
  try {
    const json::ObjectReader nested(*background);
    settings.backgroundImageData = nested.optional<QByteArray>("imageData");
    settings.backgroundImageFileExtension = nested.optional<std::string>("imageFileExtension");
  } catch (const json::DecodeError& error) {
    // The nested reader knows only the keys inside the object, so the outer key is added here for
    // the error to tell where in the sheet the bad value sits.
    throw error.underKey("background");
  }
}

}  // namespace

// Fields not set here keep their initial values from the struct: print-and-cut media, one copy,
// the global default background and a custom size of 4 by 7 inches.
SheetSettings SheetSettings::makeDefault() {
  SheetSettings settings;
  settings.knifePressure = defaultKissCutPressure();
  settings.cutMarginMM = defaultCutMarginMM();
  settings.stickerGapMM = defaultStickerGapMM();
  settings.leftMarginMM = defaultLeftMarginMM();
  settings.perfCut = PerfCutSettings::makeDefault();
  settings.packAllowsRotation = defaultPackAllowsRotation();
  settings.packMaxStickerSizeMM = atLeastZero(defaultPackMaxStickerSizeMM());
  return settings;
}

SheetSettings SheetSettings::makeForNewDocument() {
  SheetSettings settings = makeDefault();
  if (const auto text = UserDefaults::standard().text("defaultMediaType")) {
    // Text that names no known media type is ignored, which leaves the media makeDefault() chose.
    if (const auto media = json::enumFromText<MediaType>(*text)) settings.mediaType = *media;
  }
  return settings;
}

Size SheetSettings::sizeInches() const {
  switch (mediaType) {
    case MediaType::printAndCut:
      return {4, 7};
    case MediaType::printOnly:
      return {4, 6};
    case MediaType::custom:
      return {customWidthInches, customHeightInches};
  }
  // Reached only when `mediaType` holds a value outside its enumerators; the switch has no default
  // branch, so a compiler can warn when a new media type is not handled.
  return {4, 7};
}

// Print-and-cut media of 4 by 7 inches gives 384 by 672 points.
Size SheetSettings::sizePoints() const {
  const Size inches = sizeInches();
  return {inches.width * kSheetPointsPerInch, inches.height * kSheetPointsPerInch};
}

// The same 4 by 7 inches gives 101.6 by 177.8 mm.
Size SheetSettings::sizeMM() const {
  const Size inches = sizeInches();
  return {inches.width * kMMPerInch, inches.height * kMMPerInch};
}

bool SheetSettings::supportsCut() const {
  switch (mediaType) {
    case MediaType::printAndCut:
      return true;
    case MediaType::printOnly:
      return false;
    case MediaType::custom:
      return customSupportsCut;
  }
  // An unknown media value counts as one that cannot be cut.
  return false;
}

// The fallbacks are arguments, so the user's defaults are looked up even for keys the document
// has. Copies, media and the custom size fall back to fixed values instead, so they do not depend
// on who opens the document.
SheetSettings SheetSettings::fromJson(const json::Value& value) {
  const json::ObjectReader object(value);
  SheetSettings s;
  s.mediaType = object.optionalOr<MediaType>("mediaType", MediaType::printAndCut);
  s.knifePressure = object.optionalOr<double>("knifePressure", defaultKissCutPressure());
  s.cutMarginMM = object.optionalOr<double>("cutMarginMM", defaultCutMarginMM());
  s.stickerGapMM = object.optionalOr<double>("stickerGapMM", defaultStickerGapMM());
  s.leftMarginMM = object.optionalOr<double>("leftMarginMM", defaultLeftMarginMM());
  // Brings the count into 1...99 whatever the document says: 0 becomes 1 and 250 becomes 99.
  s.sheetCopies =
      std::clamp<std::int64_t>(object.optionalOr<std::int64_t>("sheetCopies", 1), 1, 99);
  s.perfCut = object.optional<PerfCutSettings>("perfCut").value_or(PerfCutSettings::makeDefault());
  s.packAllowsRotation = object.optionalOr<bool>("packAllowsRotation", defaultPackAllowsRotation());
  // The clamp covers both sources, the document's number and the user's default, since
  // defaultPackMaxStickerSizeMM() returns its value unchecked.
  s.packMaxStickerSizeMM =
      atLeastZero(object.optionalOr<double>("packMaxStickerSizeMM", defaultPackMaxStickerSizeMM()));
  s.backgroundOverridePath = object.optional<std::string>("backgroundOverridePath");
  s.backgroundUsesGlobalDefault = object.optionalOr<bool>("backgroundUsesGlobalDefault", true);
  s.backgroundColorHex = object.optional<std::string>("backgroundColorHex");
  s.customMediaTypeID = object.optional<Uuid>("customMediaTypeID");
  s.customWidthInches = object.optionalOr<double>("customWidthInches", 4);
  s.customHeightInches = object.optionalOr<double>("customHeightInches", 7);
  s.customSupportsCut = object.optionalOr<bool>("customSupportsCut", true);
  readBackground(object, s);
  return s;
}

// Optional fields are left out when absent, so reading the result back gives absent again and not
// an empty value.
json::Ordered SheetSettings::toJson() const {
  json::Ordered out;
  out["mediaType"] = json::encode(mediaType);
  out["knifePressure"] = knifePressure;
  out["cutMarginMM"] = cutMarginMM;
  out["stickerGapMM"] = stickerGapMM;
  out["leftMarginMM"] = leftMarginMM;
  out["sheetCopies"] = sheetCopies;
  out["perfCut"] = perfCut.toJson();
  out["packAllowsRotation"] = packAllowsRotation;
  out["packMaxStickerSizeMM"] = packMaxStickerSizeMM;
  if (backgroundOverridePath) out["backgroundOverridePath"] = *backgroundOverridePath;
  out["backgroundUsesGlobalDefault"] = backgroundUsesGlobalDefault;
  if (backgroundColorHex) out["backgroundColorHex"] = *backgroundColorHex;
  if (customMediaTypeID) out["customMediaTypeID"] = json::encode(*customMediaTypeID);
  out["customWidthInches"] = customWidthInches;
  out["customHeightInches"] = customHeightInches;
  out["customSupportsCut"] = customSupportsCut;
  json::Ordered background;
  // This nested colour is always written, white when none is set, but fromJson() takes the colour
  // only from the top-level key. A sheet without a colour therefore does not come back with white
  // as its own choice.
  background["color"] = backgroundColorHex.value_or("#FFFFFF");
  if (backgroundImageFileExtension)
    background["imageFileExtension"] = *backgroundImageFileExtension;
  if (backgroundImageData) background["imageData"] = json::encode(*backgroundImageData);
  out["background"] = std::move(background);
  return out;
}

double SheetSettings::defaultKissCutPressure() {
  return numberDefault("defaultKissCutPressure", 42);
}

double SheetSettings::defaultCutMarginMM() {
  // The limits apply to the stored preference as well as the fallback: a stored 25 gives 10.
  return std::clamp(numberDefault("defaultCutMarginMM", 1.5), -10.0, 10.0);
}

double SheetSettings::defaultStickerGapMM() {
  return numberDefault("defaultStickerGapMM", 2);
}

double SheetSettings::defaultLeftMarginMM() {
  return numberDefault("defaultLeftMarginMM", 2);
}

double SheetSettings::defaultPerfCutPressure() {
  return numberDefault("defaultPerfCutPressure", 53);
}

double SheetSettings::defaultPerfCutDashSpacingMM() {
  return numberDefault("defaultPerfCutDashSpacingMM", 0.05);
}

double SheetSettings::defaultPerfCutDashLengthMM() {
  return numberDefault("defaultPerfCutDashLengthMM", 8);
}

bool SheetSettings::defaultPackAllowsRotation() {
  return UserDefaults::standard().boolean("defaultPackAllowsRotation").value_or(true);
}

double SheetSettings::defaultPackMaxStickerSizeMM() {
  return numberDefault("defaultPackMaxStickerSizeMM", 45);
}

}  // namespace glimra

// Covers the same fields as the defaulted equality, so equal settings hash alike.
std::size_t std::hash<glimra::SheetSettings>::operator()(
    const glimra::SheetSettings& s) const noexcept {
  const auto text = [](const std::optional<std::string>& t) {
    // An absent text hashes as a one-character string, which keeps it apart from a text that is
    // present but empty. Image data and the media ID make no such distinction; a shared hash there
    // is harmless, as equality still tells them apart.
    return t.value_or(std::string("\x01"));
  };
  return glimra::hashValues(
      static_cast<int>(s.mediaType), s.knifePressure, s.cutMarginMM, s.stickerGapMM, s.leftMarginMM,
      s.sheetCopies, std::hash<glimra::PerfCutSettings>{}(s.perfCut), s.packAllowsRotation,
      s.packMaxStickerSizeMM, text(s.backgroundOverridePath), s.backgroundUsesGlobalDefault,
      text(s.backgroundColorHex), qHash(s.backgroundImageData.value_or(QByteArray())),
      text(s.backgroundImageFileExtension), s.customMediaTypeID.value_or(glimra::Uuid()),
      s.customWidthInches, s.customHeightInches, s.customSupportsCut);
}
