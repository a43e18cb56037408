#include "render/make_request.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "model/sheet_units.h"
#include "model/sticker_lookup.h"
#include "platform/base64.h"
#include "render/cut_svg.h"
#include "render/print_jpeg.h"

namespace glimra::PrintJobRenderer {
namespace {

// Toward zero; a pressure that is not a number, or beyond what the printer could be told,
// cannot come from the sheet's editors and counts as 0 or the nearest end.
std::int64_t truncatedPressure(double pressure) {
  if (std::isnan(pressure)) return 0;
  constexpr double limit = 1e15;
  return static_cast<std::int64_t>(std::clamp(pressure, -limit, limit));
}

// The printer picks its media by this height, so the two fixed sheets give their exact
// nominal heights rather than inches times 25.4 in floating point.
double sheetHeightMM(const SheetSettings& settings) {
  switch (settings.mediaType) {
    case MediaType::printAndCut:
      return 177.8;
    case MediaType::printOnly:
      return 152.4;
    case MediaType::custom:
      break;
  }
  return settings.customHeightInches * kMMPerInch;
}

}  // namespace

PrintJobSettings printJobSettings(const SheetSettings& settings) {
  PrintJobSettings job;
  job.sheetHeightMM = sheetHeightMM(settings);
  job.knifePressure = truncatedPressure(settings.knifePressure);
  job.perfKnifePressure = truncatedPressure(settings.perfCut.knifePressure);
  job.perfDashMM = settings.perfCut.dashLengthMM;
  job.perfGapMM = settings.perfCut.dashSpacingMM;
  job.printOnly = !settings.supportsCut();
  job.sheetCopies = std::clamp<std::int64_t>(settings.sheetCopies, 1, 99);
  return job;
}

PrintJobRequest makeRequest(const std::vector<Placement>& placements, const SheetSettings& settings,
                            const std::optional<std::string>& backgroundImagePath,
                            const std::optional<std::string>& backgroundColor,
                            const std::unordered_map<Uuid, Sticker>& stickers) {
  PrintJobRequest request;
  request.settings = printJobSettings(settings);
  std::copy_if(placements.begin(), placements.end(), std::back_inserter(request.placements),
               [&](const Placement& placement) {
                 const Sticker* const sticker = stickerLookup(placement.stickerID, stickers);
                 return sticker != nullptr && sticker->fileURL.has_value();
               });

  std::vector<Placement> visible;
  std::copy_if(placements.begin(), placements.end(), std::back_inserter(visible),
               [](const Placement& placement) { return placement.visible; });
  const StickerLookup lookup = stickerLookup(stickers);
  const auto jpeg =
      renderSheetJPEG(visible, lookup, settings, backgroundImagePath, backgroundColor);
  if (!jpeg) return request;
  // The JPEG passed the print limits, so the cut SVG does too.
  const auto svg = cutSVG(visible, lookup, settings);
  if (!svg) return request;
  request.renderedJPGBase64 = base64Encode(*jpeg);
  request.cutSVGBase64 = base64Encode(*svg);
  return request;
}

}  // namespace glimra::PrintJobRenderer
