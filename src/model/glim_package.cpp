#include "model/glim_package.h"

#include "platform/json_file.h"

namespace glimra {

void GlimPackage::write(const QString& path) const { writeJsonFile(path, toJson()); }

GlimPackage GlimPackage::read(const QString& path) { return fromJson(readJsonFile(path)); }

GlimPackage GlimPackage::fromJson(const json::Value& value) {
  const json::ObjectReader object(value);
  return {object.required<std::int64_t>("schemaVersion"), object.required<SessionStickerAsset>("sticker"),
          object.required<QByteArray>("previewPNGData")};
}

json::Ordered GlimPackage::toJson() const {
  return {{"schemaVersion", schemaVersion},
          {"sticker", sticker.toJson()},
          {"previewPNGData", json::encode(previewPNGData)}};
}

GlimLibraryGroup GlimLibraryGroup::fromJson(const json::Value& value) {
  const json::ObjectReader object(value);
  return {object.required<std::string>("name"), object.required<std::vector<SessionStickerAsset>>("stickers")};
}

json::Ordered GlimLibraryGroup::toJson() const { return {{"name", name}, {"stickers", json::encode(stickers)}}; }

GlimLibraryPackage GlimLibraryPackage::build(const std::vector<StickerGroup>& groups) {
  GlimLibraryPackage package;
  for (const StickerGroup& group : groups) {
    GlimLibraryGroup packed{group.name, {}};
    for (const Sticker& sticker : group.stickers) packed.stickers.push_back(SessionStickerAsset::fromSticker(sticker));
    package.groups.push_back(std::move(packed));
  }
  return package;
}

void GlimLibraryPackage::write(const QString& path) const { writeJsonFile(path, toJson()); }

GlimLibraryPackage GlimLibraryPackage::read(const QString& path) { return fromJson(readJsonFile(path)); }

GlimLibraryPackage GlimLibraryPackage::fromJson(const json::Value& value) {
  const json::ObjectReader object(value);
  GlimLibraryPackage package;
  package.schemaVersion = object.optionalOr<std::int64_t>("schemaVersion", 1);
  package.stickers = object.optionalOr<std::vector<SessionStickerAsset>>("stickers", {});
  package.groups = object.optionalOr<std::vector<GlimLibraryGroup>>("groups", {});
  return package;
}

json::Ordered GlimLibraryPackage::toJson() const {
  return {{"schemaVersion", schemaVersion}, {"stickers", json::encode(stickers)}, {"groups", json::encode(groups)}};
}

}  // namespace glimra
