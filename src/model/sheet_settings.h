#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>

#include "model/geometry_types.h"
#include "model/media_type.h"
#include "model/perf_cut_settings.h"
#include "platform/json.h"
#include "platform/uuid.h"

namespace glimra {

// One sheet: its media, cutter settings, packing rules, copies and background.
// Fields a document lacks take the user's current defaults when it is read.
struct SheetSettings {
  MediaType mediaType = MediaType::printAndCut;
  double knifePressure = 0;  // kiss cuts
  double cutMarginMM = 0;
  double stickerGapMM = 0;       // kept between stickers by automatic packing
  double leftMarginMM = 0;       // kept inside the sheet's edges by automatic packing
  std::int64_t sheetCopies = 1;  // 1...99
  PerfCutSettings perfCut;
  bool packAllowsRotation = true;
  double packMaxStickerSizeMM = 0;  // 0: no cap; never negative
  std::optional<std::string> backgroundOverridePath;
  bool backgroundUsesGlobalDefault = true;
  std::optional<std::string> backgroundColorHex;  // "#" and six hex digits
  std::optional<QByteArray> backgroundImageData;
  std::optional<std::string> backgroundImageFileExtension;
  std::optional<Uuid> customMediaTypeID;
  double customWidthInches = 4;
  double customHeightInches = 7;
  bool customSupportsCut = true;

  // A new sheet with the user's defaults, read now.
  static SheetSettings makeDefault();
  // A new document's sheet: as makeDefault(), on the media of "defaultMediaType" if valid.
  static SheetSettings makeForNewDocument();

  // The sheet's size by its media, and whether it may be cut.
  Size sizeInches() const;
  Size sizePoints() const;  // 96 per inch
  Size sizeMM() const;
  bool supportsCut() const;

  static SheetSettings fromJson(const json::Value& value);
  json::Ordered toJson() const;

  friend bool operator==(const SheetSettings&, const SheetSettings&) = default;

  // The user's defaults for new sheets. Read on every call; a stored value of the wrong
  // kind gives the fallback.
  static double defaultKissCutPressure();
  static double defaultCutMarginMM();  // clamped to -10...10
  static double defaultStickerGapMM();
  static double defaultLeftMarginMM();
  static double defaultPerfCutPressure();
  static double defaultPerfCutDashSpacingMM();
  static double defaultPerfCutDashLengthMM();
  static bool defaultPackAllowsRotation();
  static double defaultPackMaxStickerSizeMM();
};

}  // namespace glimra

template <>
struct std::hash<glimra::SheetSettings> {
  std::size_t operator()(const glimra::SheetSettings& s) const noexcept;
};
