#pragma once

#include <QString>

#include "ui/inspector/inspector_section_id.h"

namespace glimra {

// Which of a placement's sections show: the layers and cut path only when the sticker is
// found, the media cuts and the layout is unlocked; the image only when the sticker is found.
struct PlacementSectionRules {
  bool stickerFound = false;
  bool mediaCuts = false;
  bool layoutLocked = false;

  bool operator==(const PlacementSectionRules&) const = default;

  bool shows(InspectorSectionID id) const;
  // "Stickers" when the media cuts, else "Images".
  QString itemsTitle() const;
};

}  // namespace glimra
