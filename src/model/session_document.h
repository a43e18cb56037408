#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/placement.h"
#include "model/session_sticker_asset.h"
#include "model/sheet_settings.h"
#include "model/sticker_group.h"
#include "platform/file_fingerprint.h"
#include "platform/file_io.h"
#include "platform/json.h"
#include "platform/uuid.h"

namespace glimra {

// A saved layout or template: one self-contained JSON file with the placements, the sheet,
// every sticker a placement uses (image and thumbnail embedded) and a preview of the sheet.
struct SessionDocument {
  static constexpr std::int64_t kSchemaVersion = 4;

  std::int64_t schemaVersion = kSchemaVersion;  // no reader checks it
  Uuid documentID;
  std::vector<Placement> placements;
  SheetSettings settings;
  std::vector<SessionStickerAsset> stickers;
  QByteArray previewPNGData;
  bool isTemplate = false;
  bool layoutLocked = false;

  // How a sticker is embedded.
  using Embed = std::function<SessionStickerAsset(const Sticker&)>;

  // Embeds every sticker of the groups that a placement (visible or not) uses, in group
  // order, by `embed`, else with its files read (SessionStickerAsset::fromSticker); a sticker
  // in two groups is embedded twice. Never fails unless `embed` does.
  static SessionDocument build(const Uuid& documentID, const std::vector<Placement>& placements,
                               const SheetSettings& settings,
                               const std::vector<StickerGroup>& groups,
                               const QByteArray& previewPNGData, const Embed& embed = {});

  // Pretty-printed with sorted keys, written atomically; the file as written (nothing when it
  // is gone at once). Throws FileError, also when given up (see writeJsonFile). `place` and
  // `durability` as for writeFileAtomically.
  std::optional<FileFingerprint> write(const QString& path,
                                       const std::function<bool()>& givenUp = {},
                                       const PlaceFile& place = {},
                                       Durability durability = Durability::synced) const;
  // Throws FileError or json::DecodeError naming what is wrong. Gives the file as it was read
  // in `asRead` when asked, and in `texts`, when asked, the texts each sticker's image and
  // thumbnail were read from, in the order of `stickers`.
  static SessionDocument read(const QString& path, FileFingerprint* asRead = nullptr,
                              std::vector<SessionStickerAsset::Texts>* texts = nullptr);

  static SessionDocument fromJson(const json::Value& value);
  // The same from a value taken apart as it is read, as `read` does: the images' text is freed
  // as their bytes are decoded, so the two are never both whole in memory; unless `texts`
  // asks for them to be kept (see `read`).
  static SessionDocument fromJson(json::Value&& value,
                                  std::vector<SessionStickerAsset::Texts>* texts = nullptr);
  // With `kept`, the images' bytes are named rather than held (see SessionStickerAsset).
  json::Ordered toJson(json::Kept* kept = nullptr) const;

 private:
  static SessionDocument fromReader(const json::ObjectReader& object,
                                    std::vector<SessionStickerAsset::Texts>* texts = nullptr);
};

}  // namespace glimra
