/*
 * Decides from three flags which inspector sections a placement shows, and how its items are
 * titled.
 */
#include "ui/inspector/placement_section_rules.h"

namespace glimra {

bool PlacementSectionRules::shows(InspectorSectionID id) const {
  switch (id) {
    case InspectorSectionID::layers:
    case InspectorSectionID::cutPath:
      return stickerFound && mediaCuts && !layoutLocked;
    case InspectorSectionID::image:
      return stickerFound;
    case InspectorSectionID::stickers:
    case InspectorSectionID::alignToCanvas:
    case InspectorSectionID::transform:
      return true;
    // A section ID not listed above stays hidden, so a new one needs its own case to show.
    default:
      return false;
  }
}

QString PlacementSectionRules::itemsTitle() const {
  return mediaCuts ? QStringLiteral("Stickers") : QStringLiteral("Images");
}

}  // namespace glimra
