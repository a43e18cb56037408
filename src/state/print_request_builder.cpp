/*
 * Gathers a sheet's contents into PrintRequestInputs and turns those into a print request. The
 * AppState overload reads the state and passes the values to the other overload, which settles the
 * background. buildPrintRequest works from the inputs alone and needs no AppState.
 */
#include "state/print_request_builder.h"

#include "model/sheet_background_path.h"
#include "printer/print_transport_error.h"
#include "render/cut_margin_check.h"
#include "render/make_request.h"
#include "state/app_state.h"
#include "state/placed_stickers.h"

namespace glimra {

PrintRequestInputs sheetRenderInputs(std::vector<Placement> placements, SheetSettings settings,
                                     std::unordered_map<Uuid, Sticker> stickers,
                                     bool showBackground, std::string_view defaultBackgroundPath) {
  PrintRequestInputs inputs;
  inputs.placements = std::move(placements);
  inputs.settings = std::move(settings);
  inputs.stickers = std::move(stickers);
  // Refers into inputs.settings, since the settings parameter has been moved from by now.
  const auto& color = inputs.settings.backgroundColorHex;
  // An empty colour string counts as no colour, so the image is used instead.
  if (showBackground && color && !color->empty()) {
    inputs.backgroundColorHex = color;
  } else if (showBackground) {
    inputs.backgroundPath = sheetBackgroundImagePath(inputs.settings, defaultBackgroundPath);
  }
  return inputs;
}

PrintRequestInputs sheetRenderInputs(const AppState& state) {
  return sheetRenderInputs(state.placements(), state.sheetSettings(), placedStickers(state),
                           state.showBackground(), defaultBackgroundPath(state.defaults()));
}

PrintJobRequest buildPrintRequest(const PrintRequestInputs& inputs) {
  // Checked first, so a cut out of reach throws before makeRequest does any work.
  if (auto message = PrintJobRenderer::validateCutMargins(inputs.placements, inputs.settings,
                                                          inputs.stickers)) {
    throw PrintTransportError::badResponse(*message);
  }
  return PrintJobRenderer::makeRequest(inputs.placements, inputs.settings, inputs.backgroundPath,
                                       inputs.backgroundColorHex, inputs.stickers);
}

}  // namespace glimra
