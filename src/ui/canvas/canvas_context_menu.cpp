/*
 * Turns a set of flags into the list of menu items without touching any widget, so equal inputs
 * give equal lists. The toggles are labelled with what choosing them would do, not with the
 * present state.
 */
#include "ui/canvas/canvas_context_menu.h"

namespace glimra {

std::vector<CanvasMenuItem> canvasMenuItems(const CanvasMenuInputs& in) {
  using Action = CanvasMenuItem::Action;
  std::vector<CanvasMenuItem> items{
      {Action::paste, QStringLiteral("Paste"), in.clipboardHasPlacements}};
  if (!in.layoutLocked) {
    // Both labels carry the same action, so whoever handles it has to tell the two cases apart by
    // other means than the action.
    items.push_back({Action::pack,
                     in.hasUnpackedStickersRemaining ? QStringLiteral("Pack Next")
                                                     : QStringLiteral("Auto-Pack Sheet"),
                     in.libraryHasStickers});
    items.push_back({Action::shufflePack, QStringLiteral("Shuffle Pack"), in.libraryHasStickers});
  }
  // A default item is a separator. On a locked layout it comes straight after Paste, so two
  // separators never touch.
  items.push_back({});
  items.push_back({Action::fitSheet, QStringLiteral("Fit Sheet")});
  items.push_back({Action::actualSize, QStringLiteral("Actual Size")});
  items.push_back({});
  items.push_back({Action::toggleCutPreview, in.showCutPreview
                                                 ? QStringLiteral("Hide Cut Preview")
                                                 : QStringLiteral("Show Cut Preview")});
  items.push_back({Action::toggleBackground, in.showBackground
                                                 ? QStringLiteral("Hide Background")
                                                 : QStringLiteral("Show Background")});
  items.push_back({Action::toggleRulers,
                   in.showRulers ? QStringLiteral("Hide Rulers") : QStringLiteral("Show Rulers")});
  return items;
}

}  // namespace glimra
