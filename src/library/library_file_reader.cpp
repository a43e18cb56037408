#include "library/library_file_reader.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/json_file.h"

namespace glimra {
namespace {

// The stickers of a list that decode, counting the rest.
std::vector<SessionStickerAsset> readableStickers(const json::Value& list, std::size_t& skipped) {
  std::vector<SessionStickerAsset> stickers;
  if (!list.is_array()) return stickers;
  for (const json::Value& entry : list) {
    try {
      stickers.push_back(json::decode<SessionStickerAsset>(entry));
    } catch (const json::DecodeError&) {
      ++skipped;
    }
  }
  return stickers;
}

}  // namespace

LibraryFileReader LibraryFileReader::read(const QString& path) {
  const json::Value root = readJsonFile(path);
  const json::ObjectReader object(root);
  LibraryFileReader result;
  result.package.schemaVersion = object.optionalOr<std::int64_t>("schemaVersion", 1);
  if (const json::Value* stickers = object.find("stickers")) {
    if (!stickers->is_array()) throw json::DecodeError("stickers", "expected an array");
    result.package.stickers = readableStickers(*stickers, result.skippedStickers);
  }
  const json::Value* groups = object.find("groups");
  if (groups == nullptr) return result;
  if (!groups->is_array()) throw json::DecodeError("groups", "expected an array");
  for (const json::Value& entry : *groups) {
    const json::Value* name =
        entry.is_object() && entry.contains("name") ? &entry["name"] : nullptr;
    const json::Value* stickers =
        entry.is_object() && entry.contains("stickers") ? &entry["stickers"] : nullptr;
    if (name == nullptr || !name->is_string() || stickers == nullptr || !stickers->is_array()) {
      if (stickers != nullptr && stickers->is_array()) result.skippedStickers += stickers->size();
      continue;
    }
    result.package.groups.push_back(GlimLibraryGroup{
        name->get<std::string>(), readableStickers(*stickers, result.skippedStickers)});
  }
  return result;
}

}  // namespace glimra
