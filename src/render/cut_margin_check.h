#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/placement.h"
#include "model/sheet_settings.h"
#include "model/sticker.h"
#include "platform/uuid.h"

namespace glimra::PrintJobRenderer {

// Whether every cut of the visible placements stays where the cutter can reach: at least
// 2 mm inside the left and right edges of the sheet, anywhere between top and bottom.
// Anchors and handles both count. Gives the message for the first placement that reaches
// outside, or nothing when all fit (and always with an empty sticker table). A sheet beyond
// the print limits (printLimitsProblem) gives that message first.
std::optional<std::string> validateCutMargins(const std::vector<Placement>& placements,
                                              const SheetSettings& settings,
                                              const std::unordered_map<Uuid, Sticker>& stickers);

}  // namespace glimra::PrintJobRenderer
