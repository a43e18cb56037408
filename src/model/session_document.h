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
  // is gone at once). Throws FileError, also when given up (see writeJsonFile), and when the
  // file written does not read back (see `check`): the file at `path` then stays as it was.
  // `place` and `durability` as for writeFileAtomically.
  std::optional<FileFingerprint> write(const QString& path,
                                       const std::function<bool()>& givenUp = {},
                                       const PlaceFile& place = {},
                                       Durability durability = Durability::synced) const;
  // Throws FileError or json::DecodeError naming what is wrong. Gives the file as it was read
  // in `asRead` when asked. With `texts`, each sticker's image and thumbnail stay the base64
  // texts the file held them as, checked, given there in the order of `stickers` in place of
  // their bytes (see SessionStickerAssetAsRead): a layout of a gigabyte of photos is never in
  // memory both as text and as bytes.
  static SessionDocument read(const QString& path, FileFingerprint* asRead = nullptr,
                              std::vector<SessionStickerAsset::Texts>* texts = nullptr);
  // Reads the file as `read` does, holding none of its images, which are only checked: throws
  // what `read` would throw. What a save looks at before its file takes the place of another.
  static void check(const QString& path);

  static SessionDocument fromJson(const json::Value& value);
  // The same from a value taken apart as it is read, as `read` does: the images' text is freed
  // as their bytes are decoded, so the two are never both whole in memory; or with `texts`,
  // kept in place of their bytes (see `read`).
  static SessionDocument fromJson(json::Value&& value,
                                  std::vector<SessionStickerAsset::Texts>* texts = nullptr);
  // With `kept`, the images' bytes are named rather than held (see SessionStickerAsset).
  json::Ordered toJson(json::Kept* kept = nullptr) const;

 private:
  static SessionDocument fromReader(const json::ObjectReader& object,
                                    std::vector<SessionStickerAsset::Texts>* texts = nullptr);
};

// Looks at a layout written whole under its temporary name `staged` (a CheckFile): throws a
// FileError saying why when it does not read back, so that it never takes the place of a
// file that does.
void checkWrittenLayout(const QString& staged);

}  // namespace glimra
