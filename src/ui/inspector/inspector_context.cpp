#include "ui/inspector/inspector_context.h"

#include <algorithm>

#include "state/app_state.h"

namespace glimra {

InspectorContext InspectorContext::derive(const AppState& state) {
  const auto& selection = state.selection();
  const auto& placements = state.placements();
  if (selection.size() == 1) {
    const Uuid id = *selection.begin();
    const bool exists = std::any_of(placements.begin(), placements.end(),
                                    [&](const Placement& p) { return p.id == id; });
    if (exists) return {Kind::singlePlacement, id, {}, {}, 0};
  }
  if (selection.empty() && state.selectedLibraryStickerID()) {
    if (const Sticker* sticker = state.sticker(*state.selectedLibraryStickerID())) {
      return {Kind::librarySticker, {}, sticker->id, QString::fromStdString(sticker->name), 0};
    }
  }
  if (!selection.empty()) {
    return {Kind::multiSelect, {}, {}, {}, static_cast<int>(selection.size())};
  }
  return {};
}

InspectorContextHeader InspectorContextHeader::of(const InspectorContext& context,
                                                  const AppState& state) {
  switch (context.kind) {
    case InspectorContext::Kind::singlePlacement: {
      QString subtitle = QStringLiteral("1 Placement");
      for (const Placement& placement : state.placements()) {
        if (placement.id != context.placementID) continue;
        if (const Sticker* sticker = state.sticker(placement.stickerID)) {
          subtitle = QString::fromStdString(sticker->name);
        }
        break;
      }
      if (state.sheetSupportsCut()) {
        return {QStringLiteral("scissors"), QStringLiteral("Sticker Controls"), subtitle,
                Color::cmyMagenta()};
      }
      return {QStringLiteral("photo"), QStringLiteral("Image Controls"), subtitle,
              Color::signalOrange()};
    }
    case InspectorContext::Kind::librarySticker:
      return {QStringLiteral("books.vertical"), QStringLiteral("Library Item Controls"),
              context.name, Color::libraryAccent()};
    case InspectorContext::Kind::multiSelect:
      return {QStringLiteral("checkmark.circle"), QStringLiteral("Alignment Controls"),
              QString::number(context.count) + QStringLiteral(" Selected"), Color::cmyYellow()};
    case InspectorContext::Kind::sheet:
      break;
  }
  return {QStringLiteral("rectangle.dashed"), QStringLiteral("Sheet Controls"),
          QStringLiteral("Media, Arrange, Cut & Pack"), Color::cmyCyan()};
}

}  // namespace glimra
