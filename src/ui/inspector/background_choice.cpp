/*
 * Works out which background a sheet shows and carries out the commands that change it. Three
 * settings decide the result together: a colour, an image path and a flag for the global default.
 * The commands that pick an image or a colour therefore reset the competing settings as well, so
 * that BackgroundStatus::of() finds a single source afterwards.
 */
#include "ui/inspector/background_choice.h"

#include <functional>

#include "library/background_library.h"
#include "platform/dialogs.h"
#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "ui/inspector/sheet_settings_edit.h"

namespace glimra {

namespace {

// An empty string counts as unset, just like a missing value.
bool isSet(const std::optional<std::string>& text) {
  return text && !text->empty();
}

void useOwnImage(AppState& state, const std::string& path) {
  // The colour has to go, since of() lets a set colour hide the sheet's image.
  editSheetSettings(state, [](SheetSettings& s) { s.backgroundColorHex.reset(); });
  editSheetSettings(state, [&](SheetSettings& s) { s.backgroundOverridePath = path; });
  editSheetSettings(state, [](SheetSettings& s) { s.backgroundUsesGlobalDefault = false; });
}

}  // namespace

BackgroundStatus BackgroundStatus::of(const SheetSettings& settings,
                                      const std::string& defaultBackgroundPath) {
  const bool hasColor = isSet(settings.backgroundColorHex);
  const bool hasSheetImage = isSet(settings.backgroundOverridePath);
  // A colour beats an image: a path together with "#FF0000" falls through to the colour case
  // below, while the path alone returns here.
  if (hasSheetImage && !hasColor) {
    return {Kind::sheetImage, QString::fromStdString(*settings.backgroundOverridePath), false};
  }
  // The flag is not enough by itself; with an empty default path the sheet ends up with no
  // background.
  if (!hasSheetImage && !hasColor && settings.backgroundUsesGlobalDefault &&
      !defaultBackgroundPath.empty()) {
    return {Kind::globalImage, QString::fromStdString(defaultBackgroundPath), false};
  }
  if (hasColor) return {Kind::color, {}, true};
  return {};
}

void applyLibraryBackground(AppState& state, const BackgroundLibraryItem& item) {
  useOwnImage(state, item.path);
}

void useGlobalBackground(AppState& state) {
  // The colour is left as it is, and a set colour would still win over the global image in of().
  editSheetSettings(state, [](SheetSettings& s) { s.backgroundUsesGlobalDefault = true; });
  editSheetSettings(state, [](SheetSettings& s) { s.backgroundOverridePath.reset(); });
}

void clearBackground(AppState& state) {
  editSheetSettings(state, [](SheetSettings& s) { s.backgroundColorHex.reset(); });
  editSheetSettings(state, [](SheetSettings& s) { s.backgroundOverridePath.reset(); });
  editSheetSettings(state, [](SheetSettings& s) { s.backgroundUsesGlobalDefault = false; });
}

void chooseBackgroundImage(AppState& state) {
  Dialogs* dialogs = state.dialogs();
  if (!dialogs) return;
  OpenPanel panel;
  panel.title = QStringLiteral("Choose Sheet Background");
  // HEIC files are read through libheif wherever the background is drawn.
  panel.allowedSuffixes = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                           QStringLiteral("heic"), QStringLiteral("heif")};
  const QStringList chosen = dialogs->chooseFilesToOpen(panel);
  if (chosen.isEmpty()) return;
  const std::string path = chosen.front().toStdString();
  useOwnImage(state, path);
  // The new list is built from the stored one, so earlier library entries are the starting point
  // and not lost input.
  storeBackgroundLibrary(state.defaults(),
                         addBackgroundImages({path}, storedBackgroundLibrary(state.defaults())));
}

void setBackgroundColor(AppState& state, const QString& hex) {
  // Upper case first, so that "#ffffff" is recognised as white below.
  const QString text = hex.toUpper();
  const auto& current = state.sheetSettings().backgroundColorHex;
  if (!isSet(current) && text == QStringLiteral("#FFFFFF")) return;
  if (current && QString::fromStdString(*current) == text) return;
  editSheetSettings(state, [&](SheetSettings& s) { s.backgroundColorHex = text.toStdString(); });
  editSheetSettings(state, [](SheetSettings& s) { s.backgroundOverridePath.reset(); });
  editSheetSettings(state, [](SheetSettings& s) { s.backgroundUsesGlobalDefault = false; });
}

}  // namespace glimra
