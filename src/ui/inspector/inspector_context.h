#pragma once

#include <QString>
#include <optional>

#include "model/placement.h"
#include "model/sticker.h"
#include "platform/uuid.h"
#include "state/active_cut_layer_info.h"
#include "ui/inspector/placement_section_rules.h"
#include "ui/kit/color.h"

namespace glimra {

class AppState;

// What the inspector is editing, derived from the state once per refresh and handed down to
// the panel and its sections, which show it and watch no signal of their own.
struct InspectorContext {
  enum class Kind { singlePlacement, librarySticker, multiSelect, sheet };

  Kind kind = Kind::sheet;
  Uuid placementID;  // singlePlacement
  Uuid stickerID;    // librarySticker
  QString name;      // librarySticker
  int count = 0;     // multiSelect

  // singlePlacement: the placement and its library sticker as the state holds them, the layer
  // the sticker's views are on, and which of the placement's sections show.
  std::optional<Placement> placement;
  std::optional<Sticker> sticker;
  std::optional<ActiveCutLayerInfo> activeLayer;
  PlacementSectionRules rules;

  bool operator==(const InspectorContext&) const = default;

  // One placement that exists wins; then a library sticker that resolves while nothing is
  // selected; then any selection; else the sheet.
  static InspectorContext derive(const AppState& state);
};

// The card above the panel that says what is being edited.
struct InspectorContextHeader {
  QString icon;
  QString title;
  std::optional<QString> subtitle;
  Color tint;

  bool operator==(const InspectorContextHeader&) const = default;

  static InspectorContextHeader of(const InspectorContext& context, const AppState& state);
};

}  // namespace glimra
