#pragma once

#include <QString>
#include <optional>

#include "platform/uuid.h"
#include "ui/kit/color.h"

namespace glimra {

class AppState;

// What the inspector is editing, derived from the state on every refresh and never stored.
struct InspectorContext {
  enum class Kind { singlePlacement, librarySticker, multiSelect, sheet };

  Kind kind = Kind::sheet;
  Uuid placementID;  // singlePlacement
  Uuid stickerID;    // librarySticker
  QString name;      // librarySticker
  int count = 0;     // multiSelect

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
