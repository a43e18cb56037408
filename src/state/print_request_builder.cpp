#include "state/print_request_builder.h"

#include <functional>

#include "model/sheet_background_path.h"
#include "printer/print_transport_error.h"
#include "render/cut_margin_check.h"
#include "render/make_request.h"
#include "state/app_state.h"
#include "state/placed_stickers.h"

namespace glimra {

PrintRequestInputs sheetRenderInputs(const AppState& state) {
  PrintRequestInputs inputs;
  inputs.placements = state.placements();
  inputs.settings = state.sheetSettings();
  inputs.stickers = placedStickers(state);
  const auto& color = inputs.settings.backgroundColorHex;
  if (state.showBackground() && color && !color->empty()) {
    inputs.backgroundColorHex = color;
  } else if (state.showBackground()) {
    inputs.backgroundPath =
        sheetBackgroundImagePath(inputs.settings, defaultBackgroundPath(state.defaults()));
  }
  return inputs;
}

PrintRequestInputs printRequestInputs(const AppState& state) {
  PrintRequestInputs inputs = sheetRenderInputs(state);
  if (auto message = PrintJobRenderer::validateCutMargins(inputs.placements, inputs.settings,
                                                          inputs.stickers)) {
    throw PrintTransportError::badResponse(*message);
  }
  return inputs;
}

PrintJobRequest buildPrintRequest(const AppState& state) {
  // A sticker placed while the launch still writes the library's images may not have its file
  // yet: it is put in place first, or the sheet would be drawn without it.
  if (const std::function<void()> ready = state.placedStickerFilesReady()) ready();
  const PrintRequestInputs inputs = printRequestInputs(state);
  return PrintJobRenderer::makeRequest(inputs.placements, inputs.settings, inputs.backgroundPath,
                                       inputs.backgroundColorHex, inputs.stickers);
}

}  // namespace glimra
