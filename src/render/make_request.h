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

namespace glimra::PrintJobRenderer {

// Gathers one print job: the sheet's settings as the printer takes them, the placements
// whose sticker has an image file (visible or not), and, rendered from the visible
// placements, the print JPEG and the cut SVG in base64. Never fails: when the JPEG cannot be
// made (or the sheet is beyond the print limits), the request carries neither, and the
// printer client refuses it.
PrintJobRequest makeRequest(const std::vector<Placement>& placements, const SheetSettings& settings,
                            const std::optional<std::string>& backgroundImagePath,
                            const std::optional<std::string>& backgroundColor,
                            const std::unordered_map<Uuid, Sticker>& stickers);

// The settings of the sheet as a print job carries them: pressures truncated toward zero,
// copies clamped to 1...99.
PrintJobSettings printJobSettings(const SheetSettings& settings);

}  // namespace glimra::PrintJobRenderer
