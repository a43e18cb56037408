/*
 * Works out what the inspector is editing and what its header card says about it. derive() reads
 * the selection and copies the placement and sticker it finds into the context, so a context can
 * be compared with an earlier one after the state has moved on. of() turns the kind into icon,
 * title, subtitle and tint, going back to the state for a placement's sticker name and for whether
 * the sheet supports cutting.
 */
#include "ui/inspector/inspector_context.h"

#include "state/app_state.h"
#include "state/placement_index.h"

namespace glimra {

InspectorContext InspectorContext::derive(const AppState& state) {
  const auto& selection = state.selection();
  InspectorContext context;
  // A single selected id that resolves to no placement falls through: the selection is not empty,
  // so the library branch is skipped and the result is multiSelect with a count of 1.
  if (selection.size() == 1) {
    if (const Placement* placement = findPlacement(state, *selection.begin())) {
      context.kind = Kind::singlePlacement;
      context.placementID = placement->id;
      context.placement = *placement;
      if (const Sticker* sticker = state.sticker(placement->stickerID)) {
        context.sticker = *sticker;
        context.activeLayer = state.activeCutLayerInfo(*sticker);
      }
      // A placement whose sticker is not found still counts as singlePlacement: sticker and
      // activeLayer stay empty, and the rules are told that there is no sticker.
      context.rules = {context.sticker.has_value(), state.sheetSupportsCut(), state.layoutLocked()};
      return context;
    }
  }
  if (selection.empty() && state.selectedLibraryStickerID()) {
    if (const Sticker* sticker = state.sticker(*state.selectedLibraryStickerID())) {
      context.kind = Kind::librarySticker;
      context.stickerID = sticker->id;
      context.name = QString::fromStdString(sticker->name);
      return context;
    }
  }
  if (!selection.empty()) {
    context.kind = Kind::multiSelect;
    context.count = static_cast<int>(selection.size());
  }
  return context;
}

InspectorContextHeader InspectorContextHeader::of(const InspectorContext& context,
                                                  const AppState& state) {
  switch (context.kind) {
    case InspectorContext::Kind::singlePlacement: {
      // This wording stays when the placement or its sticker cannot be found.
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
