#pragma once

#include <QString>
#include <optional>

#include "library/background_library_item.h"
#include "model/sheet_settings.h"

namespace glimra {

class AppState;

// Which background the sheet shows, the first that applies: its own image (unless a colour
// covers it), the global default image, a colour, or none.
struct BackgroundStatus {
  enum class Kind { sheetImage, globalImage, color, none };

  Kind kind = Kind::none;
  QString imagePath;  // sheetImage, globalImage
  bool hasColor = false;

  bool operator==(const BackgroundStatus&) const = default;

  static BackgroundStatus of(const SheetSettings& settings,
                             const std::string& defaultBackgroundPath);
};

// The section's commands. Each writes its fields one assignment at a time through the
// state's sheet-settings setter; none registers an undo step.
void applyLibraryBackground(AppState& state, const BackgroundLibraryItem& item);
void useGlobalBackground(AppState& state);
void clearBackground(AppState& state);
// Shows the open panel; a chosen file becomes the sheet's image and joins the background
// library in the user defaults. Nothing without dialogs or when cancelled.
void chooseBackgroundImage(AppState& state);
// "#RRGGBB" of the picked colour. White on a sheet without a colour, or the colour it already
// has, changes nothing.
void setBackgroundColor(AppState& state, const QString& hex);

}  // namespace glimra
