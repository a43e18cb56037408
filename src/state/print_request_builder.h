#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/placement.h"
#include "model/sheet_settings.h"
#include "model/sticker.h"
#include "platform/uuid.h"
#include "render/print_job_request.h"

namespace glimra {

class AppState;

// What the renderer needs to turn a sheet into a print request.
struct PrintRequestInputs {
  std::vector<Placement> placements;
  SheetSettings settings;
  std::optional<std::string> backgroundPath;
  std::optional<std::string> backgroundColorHex;
  std::unordered_map<Uuid, Sticker> stickers;  // the placed stickers by ID
};

// The sheet of these values with its background as shown (a set colour wins over the image;
// neither while the background is hidden). The background's own image counts only when its
// file passes the check of sheetBackgroundImagePath, which looks at the file.
PrintRequestInputs sheetRenderInputs(std::vector<Placement> placements, SheetSettings settings,
                                     std::unordered_map<Uuid, Sticker> stickers,
                                     bool showBackground, std::string_view defaultBackgroundPath);

// The same for the sheet open in the state as it stands.
PrintRequestInputs sheetRenderInputs(const AppState& state);

// The print request of the sheet: its JPEG drawn and encoded, its cut written. Reads the
// stickers' files and takes a while: not on the main thread. Throws PrintTransportError
// badResponse carrying the cut-margin message when a cut leaves the cutter's reach.
PrintJobRequest buildPrintRequest(const PrintRequestInputs& inputs);

}  // namespace glimra
