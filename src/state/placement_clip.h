#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/placement.h"
#include "model/sticker_cut_layer.h"
#include "platform/json.h"
#include "platform/uuid.h"

class QMimeData;

namespace glimra {

// One copied placement with enough of its sticker to re-create the sticker in a document
// whose library lacks it.
struct PlacementClip {
  Placement placement;
  std::string stickerName;
  Uuid stickerID;
  std::optional<std::string> fileURL;  // absolute path of the sticker's image file
  std::optional<std::vector<StickerCutLayer>> cutLayers;
  // Read from the clipboard only: the clip named an image file that is not there (or is no
  // image). Such a clip re-creates no sticker: one without its picture would print blank.
  bool imageLost = false;

  // The clipboard's format names.
  static constexpr const char* kPlacementsMimeType = "com.glimra.placements";
  static constexpr const char* kStickerIDMimeType = "com.glimra.sticker-id";
  // Clipboard data larger than this is not read: real clips are far smaller.
  static constexpr qsizetype kMaximumDataBytes = qsizetype{64} * 1024 * 1024;

  // The file travels as a file URL. A reader from the clipboard keeps it only when it names
  // an existing regular image file, any program can put text there; otherwise the image is
  // lost.
  static PlacementClip fromJson(const json::Value& value);
  json::Ordered toJson() const;

  // A JSON array of clips, compact; the whole array or nothing.
  static QByteArray encodeList(const std::vector<PlacementClip>& clips);
  static std::optional<std::vector<PlacementClip>> decodeList(const QByteArray& data);

  friend bool operator==(const PlacementClip&, const PlacementClip&) = default;
};

// A library sticker dragged by its ID: the ID under the sticker type and as plain text.
// A drag or the clipboard takes it over with release().
std::unique_ptr<QMimeData> stickerDragMimeData(const Uuid& stickerID);
// The dragged sticker's ID, read from the sticker type only; nothing when it is not a
// UUID.
std::optional<Uuid> stickerIDFromMimeData(const QMimeData& data);

}  // namespace glimra
