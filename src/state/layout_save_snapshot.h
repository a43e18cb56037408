#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "model/placement.h"
#include "model/session_document.h"
#include "model/sheet_settings.h"
#include "model/sticker_group.h"
#include "platform/file_fingerprint.h"
#include "platform/file_io.h"
#include "platform/uuid.h"

namespace glimra {

class ImageTexts;

// The open document as its layout file holds it, copied on the main thread (values only, no
// file read) so that the file can be made and written on a worker while editing goes on.
struct LayoutSaveSnapshot {
  Uuid documentID;
  std::vector<Placement> placements;
  SheetSettings sheetSettings;               // the background image not yet embedded
  std::vector<StickerGroup> placedStickers;  // the library's groups with only the placed stickers
  bool layoutLocked = false;
  // Draws the sheet's preview PNG from values of its own; nothing when none could be made.
  std::function<std::optional<QByteArray>()> drawPreview;
  // Has the placed stickers' files in place before anything reads them (see
  // AppState::stickerFilesReady); empty when they are.
  std::function<void()> stickerFilesReady;

  // Reads the stickers' images and the background image and draws the preview: the layout
  // as its file holds it. Throws a FileError with the user's text.
  SessionDocument document() const;
  // The same, written to `path`; the file as written. The stickers' images and thumbnails come
  // from `kept` when given, which then keeps those of this layout. Throws a FileError with
  // the user's text. `place` as for writeFileAtomically.
  std::optional<FileFingerprint> write(const QString& path, ImageTexts* kept = nullptr,
                                       const PlaceFile& place = {}) const;

 private:
  SessionDocument build(const SessionDocument::Embed& embed) const;
};

// The groups with only the stickers that a placement shows, in their order.
std::vector<StickerGroup> placedStickersOf(const std::vector<StickerGroup>& groups,
                                           const std::vector<Placement>& placements);

}  // namespace glimra
