#pragma once

#include <QByteArray>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/cut_path.h"
#include "model/sticker.h"
#include "model/sticker_cut_layer.h"
#include "platform/json.h"
#include "platform/uuid.h"

namespace glimra {

// A library sticker with its files replaced by their bytes, so documents and packages can
// travel without the library they came from.
struct SessionStickerAsset {
  Uuid id;
  std::string name;
  std::optional<std::string> originalFileName;  // last path component of the image file
  std::optional<std::string> sourceFileName;
  std::optional<std::string> sourceFileHash;
  std::optional<std::string> imageFileExtension;  // case kept, no dot
  std::optional<QByteArray> imageData;
  std::optional<QByteArray> thumbnailData;
  std::optional<std::vector<StickerCutLayer>> cutLayers;
  std::optional<double> preferredPlacementWidth;  // sheet points
  std::optional<double> preferredPlacementHeight;
  std::optional<bool> mergeSingleOutline;  // written only when true
  std::optional<CutPath> mergedOutlinePath;
  std::optional<bool> cropRasterToCutLine;  // written only when true
  std::optional<bool> isPlaceholder;

  // Reads the sticker's image and thumbnail files; a file that cannot be read leaves its
  // bytes absent. A sticker without the hash of its image gets it worked out now. Never fails.
  static SessionStickerAsset fromSticker(const Sticker& sticker);
  // The same without reading the files: no image or thumbnail bytes, and a hash only when
  // the sticker carries one.
  static SessionStickerAsset withoutFiles(const Sticker& sticker);

  // Writes the image and thumbnail into the sticker-packages folder and gives the library
  // sticker that points at them. Throws FileError.
  Sticker materializeSticker() const;

  // The extension used for the materialised files: the asset's own or its original file
  // name's when it is 1 to 10 ASCII letters or digits, else "png". Outside input never
  // shapes a path beyond that.
  std::string safeFileExtension() const;

  static SessionStickerAsset fromJson(const json::Value& value);
  // The same from a value taken apart as it is read: each image's text is freed once its bytes
  // are decoded.
  static SessionStickerAsset fromJson(json::Value&& value);

  // The base64 texts of the image and thumbnail as a file held them: a reader that writes the
  // same bytes out again can write these rather than encode them anew.
  struct Texts {
    std::optional<std::string> image;
    std::optional<std::string> thumbnail;
  };
  // With `kept`, the image and thumbnail bytes are named there rather than held as text (see
  // json::bytesStandIn): they are encoded as the value is written, and must outlive that.
  json::Ordered toJson(json::Kept* kept = nullptr) const;

  friend bool operator==(const SessionStickerAsset&, const SessionStickerAsset&) = default;

 private:
  static SessionStickerAsset fromReader(const json::ObjectReader& object);
};

// Moves a sticker-level single outline onto the first traced or SVG layer (replacing what
// that layer had); dropped when there is none. Older documents and packages carry it there.
void applyStickerLevelOutline(std::vector<StickerCutLayer>& layers,
                              const std::optional<bool>& merge,
                              const std::optional<CutPath>& outline);

// An asset as read, with the texts its bytes were decoded from.
struct SessionStickerAssetAsRead {
  SessionStickerAsset asset;
  SessionStickerAsset::Texts texts;

  static SessionStickerAssetAsRead fromJson(const json::Value& value);
  // Each image's text is kept, checked, in place of its bytes: the asset holds no image or
  // thumbnail bytes, which are made from the texts as they are needed, one image at a time.
  static SessionStickerAssetAsRead fromJson(json::Value&& value);
};

namespace json {

template <>
struct Codec<SessionStickerAssetAsRead> {
  static SessionStickerAssetAsRead decode(const Value& value) {
    return SessionStickerAssetAsRead::fromJson(value);
  }
  static SessionStickerAssetAsRead take(Value& value) {
    return SessionStickerAssetAsRead::fromJson(std::move(value));
  }
};

}  // namespace json
}  // namespace glimra

template <>
struct std::hash<glimra::SessionStickerAsset> {
  std::size_t operator()(const glimra::SessionStickerAsset& asset) const noexcept;
};
