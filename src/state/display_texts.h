#pragma once

#include <QString>
#include <cstdint>

#include "state/print_queue_model.h"

namespace glimra {

// Texts of menus, undo steps and captions. `supportsCut` says whether the sheet's media can
// be cut: the noun is "Sticker" then, "Image" otherwise. Counts other than 1 are plural.

// "Delete 1 Sticker", "Delete 3 Images".
QString deleteItemsLabel(std::int64_t count, bool supportsCut);
// "Duplicate Sticker", "Duplicate Images": never a number.
QString duplicateItemsLabel(std::int64_t count, bool supportsCut);
// "1 sticker", "3 images".
QString itemCountText(std::int64_t count, bool supportsCut);
// A print job's phase as a caption: "Preparing", "Uploading", "Printing", "Action Required",
// "Cutting", "Error", "Done".
QString jobPhaseLabel(JobPhase phase);
// A job's progress (0 to 1) as a whole percent, fraction dropped. A tiny allowance keeps a
// printer's 0.29, stored as 0.28999..., at 29 rather than 28; 0.999 stays 99. Not a number
// gives 0; values are kept within 0...100000.
int wholePercent(double progress);
// "KP 42 - range 1-100": the pressure cut toward zero.
QString knifePressureLabel(double pressure);
// "SVG - 87 pts", with " - 3 shapes" when there are two shapes or more.
QString cutLayerSummaryText(const QString& label, std::int64_t pointCount, std::int64_t shapeCount);

}  // namespace glimra
