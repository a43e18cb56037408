/*
 * Turns sticker and library packages into JSON files and back. Reading goes from readJsonFile()
 * through the rvalue fromJson() to the fromReader() specialisation of the type, which decides the
 * keys and whether they are required. Writing goes through toJson() to writeJsonFile(), which is
 * also handed checkWrittenPackage() so that the staged file is parsed by the same fromJson() code.
 */
#include "model/glim_package.h"

#include "platform/json_file.h"

namespace glimra {

namespace {

// A package written whole never takes the place of a file unless it reads back: its images
// are only checked.
template <class Package>
void checkWrittenPackage(const QString& staged) {
  // The parsed package is thrown away, since only a failure matters here. Any std::exception
  // becomes a FileError, the type write() declares.
  try {
    Package::fromJson(readJsonFileImagesLeftOut(staged));
  } catch (const std::exception& error) {
    throw FileError(
        "The package as written could not be read back, so the file already there "
        "was kept as it was (" +
        std::string(error.what()) + ").");
  }
}

// Has no general body, so each package type needs its own specialisation. Both fromJson()
// overloads end here and differ only in how the reader receives the value.
template <class Package>
Package fromReader(const json::ObjectReader& object);

template <>
GlimPackage fromReader(const json::ObjectReader& object) {
  // The values fill the struct in the order its fields are declared, so moving a field there means
  // moving it here.
  return {object.required<std::int64_t>("schemaVersion"),
          object.required<SessionStickerAsset>("sticker"),
          object.required<QByteArray>("previewPNGData")};
}

template <>
GlimLibraryGroup fromReader(const json::ObjectReader& object) {
  return {object.required<std::string>("name"),
          object.required<std::vector<SessionStickerAsset>>("stickers")};
}

template <>
GlimLibraryPackage fromReader(const json::ObjectReader& object) {
  // Every key has a default, so a file with only loose stickers or only groups still reads, and
  // one without a version counts as version 1.
  GlimLibraryPackage package;
  package.schemaVersion = object.optionalOr<std::int64_t>("schemaVersion", 1);
  package.stickers = object.optionalOr<std::vector<SessionStickerAsset>>("stickers", {});
  package.groups = object.optionalOr<std::vector<GlimLibraryGroup>>("groups", {});
  return package;
}

}  // namespace

// The images are encoded as they are written, never held whole as text as well as bytes.
void GlimPackage::write(const QString& path) const {
  // toJson() fills this while it builds the JSON, which then only names the sticker's images;
  // writeJsonFile() needs the same object to put them in.
  json::Kept kept;
  writeJsonFile(path, toJson(&kept), {}, {}, kept, Durability::synced,
                checkWrittenPackage<GlimPackage>);
}

// Taken apart as it is read: each image's text goes as its bytes are made.
GlimPackage GlimPackage::read(const QString& path) {
  return fromJson(readJsonFile(path));
}

GlimPackage GlimPackage::fromJson(const json::Value& value) {
  return fromReader<GlimPackage>(json::ObjectReader(value));
}

GlimPackage GlimPackage::fromJson(json::Value&& value) {
  // A named rvalue reference is itself an lvalue, so without the move the reader would not be
  // given a value it may take apart.
  return fromReader<GlimPackage>(json::ObjectReader(std::move(value)));
}

json::Ordered GlimPackage::toJson(json::Kept* kept) const {
  // Only the sticker gets `kept`; the preview is encoded into the JSON here in either case.
  return {{"schemaVersion", schemaVersion},
          {"sticker", sticker.toJson(kept)},
          {"previewPNGData", json::encode(previewPNGData)}};
}

GlimLibraryGroup GlimLibraryGroup::fromJson(const json::Value& value) {
  return fromReader<GlimLibraryGroup>(json::ObjectReader(value));
}

GlimLibraryGroup GlimLibraryGroup::fromJson(json::Value&& value) {
  return fromReader<GlimLibraryGroup>(json::ObjectReader(std::move(value)));
}

json::Ordered GlimLibraryGroup::toJson(json::Kept* kept) const {
  // Made an array from the start, so a group without stickers is still written as an empty list.
  json::Ordered coded = json::Ordered::array();
  for (const SessionStickerAsset& sticker : stickers) coded.push_back(sticker.toJson(kept));
  return {{"name", name}, {"stickers", std::move(coded)}};
}

GlimLibraryPackage GlimLibraryPackage::build(const std::vector<StickerGroup>& groups) {
  // Groups and stickers keep their order, and a group with no stickers still gets an entry. The
  // loose list and the version stay at their defaults.
  GlimLibraryPackage package;
  for (const StickerGroup& group : groups) {
    GlimLibraryGroup packed{group.name, {}};
    for (const Sticker& sticker : group.stickers)
      packed.stickers.push_back(SessionStickerAsset::fromSticker(sticker));
    package.groups.push_back(std::move(packed));
  }
  return package;
}

void GlimLibraryPackage::write(const QString& path) const {
  json::Kept kept;
  writeJsonFile(path, toJson(&kept), {}, {}, kept, Durability::synced,
                checkWrittenPackage<GlimLibraryPackage>);
}

GlimLibraryPackage GlimLibraryPackage::read(const QString& path) {
  // The temporary selects the rvalue fromJson(), as in GlimPackage::read().
  return fromJson(readJsonFile(path));
}

GlimLibraryPackage GlimLibraryPackage::fromJson(const json::Value& value) {
  return fromReader<GlimLibraryPackage>(json::ObjectReader(value));
}

GlimLibraryPackage GlimLibraryPackage::fromJson(json::Value&& value) {
  return fromReader<GlimLibraryPackage>(json::ObjectReader(std::move(value)));
}

json::Ordered GlimLibraryPackage::toJson(json::Kept* kept) const {
  json::Ordered loose = json::Ordered::array();
  for (const SessionStickerAsset& sticker : stickers) loose.push_back(sticker.toJson(kept));
  json::Ordered packed = json::Ordered::array();
  for (const GlimLibraryGroup& group : groups) packed.push_back(group.toJson(kept));
  return {{"schemaVersion", schemaVersion},
          {"stickers", std::move(loose)},
          {"groups", std::move(packed)}};
}

}  // namespace glimra
