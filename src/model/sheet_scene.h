#pragma once

#include <optional>
#include <set>
#include <vector>

#include "model/placement.h"
#include "model/sheet_settings.h"
#include "model/sticker_lookup.h"
#include "platform/uuid.h"

namespace glimra {

// What the sheet painters draw from: the sheet, its placements and their stickers, and the
// editing state that changes how they look. The canvas, the exports and the previews all
// draw from one, whoever keeps the values.
//
// A scene is cheap to make: it refers to the placements, sheet settings and selection where
// they are kept, finds stickers through `stickers`, and copies only the small values. Make
// one for each drawing and let it go. It must not outlive what it refers to, and once its
// source changes it may mix old and new values (a sticker found before a library change
// may be gone): a scene of the application state is never kept past the state's next
// change, an event-loop turn or a co_await, and a drawing on another thread needs a scene
// of its own copies.
struct SheetScene {
  const std::vector<Placement>& placements;  // in document order, the last on top
  StickerLookup stickers;                    // never empty; it may find nothing
  const SheetSettings& sheetSettings;
  const std::set<Uuid>& selection;         // IDs of the selected placements
  std::optional<Uuid> selectedCutLayerID;  // the cut layer chosen for editing
  std::optional<Uuid> pathEditStickerID;   // the sticker whose outline is being edited
  bool showBackground = true;
  bool showCutPreview = true;  // the user's switch, whatever the media

  // The sticker with that ID; nullptr when there is none. Valid as long as the scene.
  const Sticker* sticker(const Uuid& id) const { return stickers(id); }
  // Cut lines show when the user asks for them and the sheet's media can be cut.
  bool isCutPreviewVisible() const { return showCutPreview && sheetSettings.supportsCut(); }
};

}  // namespace glimra
