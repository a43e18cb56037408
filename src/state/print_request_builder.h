#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/placement.h"
#include "model/sheet_settings.h"
#include "model/sticker.h"
#include "platform/uuid.h"
#include "render/print_job_request.h"

namespace glimra {

class AppState;

// What the renderer needs to turn the sheet open now into a print request.
struct PrintRequestInputs {
  std::vector<Placement> placements;
  SheetSettings settings;
  std::optional<std::string> backgroundPath;
  std::optional<std::string> backgroundColorHex;
  std::unordered_map<Uuid, Sticker> stickers;  // the placed stickers by ID
};

// The sheet as it stands, with its background as shown (a set colour wins over the image;
// neither while the background is hidden).
PrintRequestInputs sheetRenderInputs(const AppState& state);

// The same for printing. Throws PrintTransportError
// badResponse carrying the cut-margin message when a cut leaves the cutter's reach.
PrintRequestInputs printRequestInputs(const AppState& state);

// The production request builder of the print queue: the sheet open now, rendered.
PrintJobRequest buildPrintRequest(const AppState& state);

}  // namespace glimra
