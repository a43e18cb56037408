#pragma once

#include <QByteArray>
#include <QImage>
#include <QPainterPath>
#include <QSize>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/cut_path.h"
#include "model/placement.h"
#include "model/sheet_settings.h"
#include "model/sticker.h"
#include "model/sticker_lookup.h"
#include "platform/uuid.h"

namespace glimra::PrintJobRenderer {

// The printer refuses larger images.
inline constexpr qsizetype kMaxPrintJPEGBytes = 1'048'576;

// The sheet as the printer prints it: white paper, the background colour or else the
// background image, every placement's sticker image turned and framed as on the canvas
// (clipped to its cut line and marked with a peel glyph on media that can be cut), at 300
// dots per inch inside the printer's white frame, as a JPEG of at most 1 MiB. Callers pass
// the visible placements in drawing order. Stickers, images and a background that cannot be
// found or read are left out without notice. Nothing when the sheet is beyond the print
// limits (printLimitsProblem), a bitmap cannot be made, or no quality of the JPEG ladder
// brings it down to the limit.
std::optional<QByteArray> renderSheetJPEG(const std::vector<Placement>& placements,
                                          const StickerLookup& lookup,
                                          const SheetSettings& settings,
                                          const std::optional<std::string>& backgroundImagePath,
                                          const std::optional<std::string>& backgroundColor);
std::optional<QByteArray> renderSheetJPEG(const std::vector<Placement>& placements,
                                          const std::unordered_map<Uuid, Sticker>& stickers,
                                          const SheetSettings& settings,
                                          const std::optional<std::string>& backgroundImagePath,
                                          const std::optional<std::string>& backgroundColor);

// The sheet bitmap's size at 300 dots per inch, before the printer's frame.
QSize sheetPixelSize(const SheetSettings& settings);

// `image` drawn into a `width` x `height` rectangle on white, with 8 pixels of white to the
// left and right and 14 above and below, encoded by jpegData.
std::optional<QByteArray> padForPrinter(const QImage& image, int width, int height);

// The image as a JPEG of at most kMaxPrintJPEGBytes: quality 0.92 first, then 0.05 less at
// a time down to 0.47; nothing when even that is too large or encoding fails.
std::optional<QByteArray> jpegData(const QImage& image);

// The cut paths' subpaths of two or more nodes as one path in a placement's own pixel
// frame: the box `width` x `height` centred on the origin, y down.
QPainterPath placedPixelPath(const std::vector<CutPath>& paths, double width, double height);

}  // namespace glimra::PrintJobRenderer
