#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/placement.h"
#include "model/sheet_settings.h"
#include "model/sticker_lookup.h"

namespace glimra {

// The base of the print debug files' names ("-print.jpg", "-cut.svg", ...): the document
// title with every character a file system or shell may trip over ("/", ":", "\", "?",
// "%", "*", "|", the double quotation mark, "<" and ">") replaced by "-"; "Glimra" when
// nothing is left.
std::string sanitizedFileBaseName(std::string_view title);

// What a print job would send for the sheet, to be written out for inspection.
struct PrintDebugSheet {
  std::vector<Placement> placements;  // the visible ones, in drawing order
  SheetSettings settings;
  std::optional<std::string> backgroundImagePath;
  std::optional<std::string> backgroundColor;
  StickerLookup lookup;
};

// The suffixes of the debug files, in the order they are written; the last two only on
// media that cut.
inline constexpr std::string_view kPrintDebugSuffixes[] = {"-print.jpg", "-cut.svg", "-cut.plt",
                                                           "-toolpath.svg"};

// A knife pressure as the cutter stream takes it: truncated toward zero; 0 when not a number.
std::int64_t cutterPressure(double pressure);

// Writes the print JPEG and the cut SVG into `folder` as `baseName` plus their suffixes and,
// when the media cuts, the PLT stream and its toolpath drawing, replacing files of the same
// names. All of them are written or none: gives the message to show when something failed,
// and then the folder holds what it held before.
std::optional<QString> writePrintDebugFiles(const QString& folder, const std::string& baseName,
                                            const PrintDebugSheet& sheet);

}  // namespace glimra
