#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "model/session_sticker_asset.h"
#include "model/sticker_group.h"
#include "platform/json.h"

namespace glimra {

// A sticker package: one sticker with its bytes and a preview of it with its cut lines.
struct GlimPackage {
  std::int64_t schemaVersion = 2;
  SessionStickerAsset sticker;
  QByteArray previewPNGData;

  // Throws FileError, also when the file written does not read back: the file at `path` then
  // stays as it was.
  void write(const QString& path) const;
  // Throws FileError or json::DecodeError.
  static GlimPackage read(const QString& path);

  static GlimPackage fromJson(const json::Value& value);
  // The same from a value taken apart as it is read.
  static GlimPackage fromJson(json::Value&& value);
  // With `kept`, the images are named rather than held as text (see SessionStickerAsset).
  json::Ordered toJson(json::Kept* kept = nullptr) const;
};

// One named group of a library package; a reader makes a new group of it.
struct GlimLibraryGroup {
  std::string name;
  std::vector<SessionStickerAsset> stickers;

  static GlimLibraryGroup fromJson(const json::Value& value);
  static GlimLibraryGroup fromJson(json::Value&& value);
  json::Ordered toJson(json::Kept* kept = nullptr) const;
};

// A whole library as named groups of stickers with their bytes.
struct GlimLibraryPackage {
  std::int64_t schemaVersion = 1;
  std::vector<SessionStickerAsset> stickers;  // stickers in no group; written empty
  std::vector<GlimLibraryGroup> groups;

  // Reads every sticker's image and thumbnail files. Never fails.
  static GlimLibraryPackage build(const std::vector<StickerGroup>& groups);

  // Throws FileError, also when the file written does not read back (see GlimPackage::write).
  void write(const QString& path) const;
  // Throws FileError or json::DecodeError.
  static GlimLibraryPackage read(const QString& path);

  static GlimLibraryPackage fromJson(const json::Value& value);
  static GlimLibraryPackage fromJson(json::Value&& value);
  json::Ordered toJson(json::Kept* kept = nullptr) const;
};

}  // namespace glimra
