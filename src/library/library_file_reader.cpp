#include "library/library_file_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base64.h"
#include "platform/file_io.h"
#include "platform/json.h"

namespace glimra {
namespace {

// Image bytes are most of a library file. Their base64 text is cut out of the JSON before
// it is parsed, leaving a short stand-in, and decoded straight from the file afterwards, on
// all cores: parsing then handles a few megabytes whatever the size of the images.
constexpr std::size_t kLongestInlineImageText = 4096;
// The stand-in decodes to this tag followed by the cut-out text's number.
constexpr std::string_view kStandInTag{"\0glimblob", 9};

struct SkimmedLibrary {
  std::string json;                     // the file with the image texts replaced
  std::vector<std::string_view> texts;  // the cut-out base64 texts, in the mapped file
};

// The end of the JSON string that opens at `open`: the index of its closing quote, or npos.
std::size_t stringEnd(std::string_view text, std::size_t open) {
  std::size_t at = open + 1;
  for (;;) {
    const void* quote = std::memchr(text.data() + at, '"', text.size() - at);
    if (quote == nullptr) return std::string_view::npos;
    const auto end = static_cast<std::size_t>(static_cast<const char*>(quote) - text.data());
    std::size_t backslashes = 0;
    while (end - backslashes > open + 1 && text[end - backslashes - 1] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return end;
    at = end + 1;
  }
}

std::size_t skipSpace(std::string_view text, std::size_t at) {
  while (at < text.size() &&
         (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t')) {
    ++at;
  }
  return at;
}

std::string standIn(std::size_t number) {
  QByteArray bytes(kStandInTag.data(), static_cast<qsizetype>(kStandInTag.size()));
  const auto value = static_cast<std::uint64_t>(number);
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  return bytes.toBase64().toStdString();
}

// Walks the text string by string, so a key is only ever taken for one where it is one.
// Malformed text is copied as it is and fails in the parser, as it would have.
SkimmedLibrary skim(std::string_view text) {
  SkimmedLibrary result;
  std::size_t copied = 0;
  std::size_t at = 0;
  for (;;) {
    const void* quote = std::memchr(text.data() + at, '"', text.size() - at);
    if (quote == nullptr) break;
    const auto open = static_cast<std::size_t>(static_cast<const char*>(quote) - text.data());
    const std::size_t close = stringEnd(text, open);
    if (close == std::string_view::npos) break;
    at = close + 1;
    const std::string_view key = text.substr(open + 1, close - open - 1);
    if (key != "imageData" && key != "thumbnailData") continue;
    const std::size_t colon = skipSpace(text, close + 1);
    if (colon >= text.size() || text[colon] != ':') continue;
    const std::size_t valueOpen = skipSpace(text, colon + 1);
    if (valueOpen >= text.size() || text[valueOpen] != '"') continue;
    const std::size_t valueClose = stringEnd(text, valueOpen);
    if (valueClose == std::string_view::npos) break;
    at = valueClose + 1;
    const std::string_view value = text.substr(valueOpen + 1, valueClose - valueOpen - 1);
    if (value.size() <= kLongestInlineImageText || value.find('\\') != std::string_view::npos) {
      continue;
    }
    result.json.append(text.substr(copied, valueOpen + 1 - copied));
    result.json.append(standIn(result.texts.size()));
    copied = valueClose;
    result.texts.push_back(value);
  }
  result.json.append(text.substr(copied));
  return result;
}

// Where a decoded field holds a stand-in, the text it stands for; nothing otherwise.
std::optional<std::size_t> standInNumber(const std::optional<QByteArray>& bytes) {
  if (!bytes || static_cast<std::size_t>(bytes->size()) != kStandInTag.size() + 8) return {};
  if (std::string_view(bytes->constData(), kStandInTag.size()) != kStandInTag) return {};
  std::uint64_t number = 0;
  std::memcpy(&number, bytes->constData() + kStandInTag.size(), sizeof number);
  return static_cast<std::size_t>(number);
}

// A field of a sticker that waits for its image text to be decoded.
struct PendingImage {
  SessionStickerAsset* asset;
  std::optional<QByteArray>* field;
  std::size_t text;
  bool failed = false;
};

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

// Decodes the cut-out image texts into their stickers, on all cores; a sticker whose text is
// not base64 (or whose stand-in names no text) is left out and counted, as a sticker that
// did not decode.
void restoreImages(LibraryFileReader& result) {
  const LibraryFileReader::DeferredImages& deferred = *result.deferred;
  std::vector<PendingImage> pending;
  const auto collect = [&](std::vector<SessionStickerAsset>& stickers) {
    for (SessionStickerAsset& asset : stickers) {
      for (std::optional<QByteArray>* field : {&asset.imageData, &asset.thumbnailData}) {
        if (const auto text = deferred.textOf(*field)) pending.push_back({&asset, field, *text});
      }
    }
  };
  collect(result.package.stickers);
  for (GlimLibraryGroup& group : result.package.groups) collect(group.stickers);

  QtConcurrent::blockingMap(pending, [&deferred](PendingImage& image) {
    auto bytes = deferred.decode(image.text);
    if (bytes) {
      *image.field = std::move(*bytes);
    } else {
      image.failed = true;
    }
  });

  std::vector<const SessionStickerAsset*> failed;
  for (const PendingImage& image : pending) {
    if (image.failed) failed.push_back(image.asset);
  }
  result.deferred.reset();
  if (failed.empty()) return;
  const auto dropFailed = [&](std::vector<SessionStickerAsset>& stickers) {
    std::vector<SessionStickerAsset> kept;
    for (SessionStickerAsset& asset : stickers) {
      if (std::find(failed.begin(), failed.end(), &asset) != failed.end()) {
        ++result.skippedStickers;
      } else {
        kept.push_back(std::move(asset));
      }
    }
    stickers = std::move(kept);
  };
  dropFailed(result.package.stickers);
  for (GlimLibraryGroup& group : result.package.groups) dropFailed(group.stickers);
}

json::Value parseSkimmed(const QString& path, const std::string& text) {
  try {
    return json::parse(text);
  } catch (const json::DecodeError& error) {
    throw json::DecodeError({}, QFileInfo(path).fileName().toStdString() + " is " + error.reason());
  }
}

}  // namespace

// The open file (mapped where it can be, else read) and the image texts within it.
struct LibraryFileReader::DeferredImages::Source {
  std::unique_ptr<QFile> file;
  QByteArray readBytes;
  std::vector<std::string_view> texts;
};

std::optional<std::size_t> LibraryFileReader::DeferredImages::textOf(
    const std::optional<QByteArray>& field) const {
  return standInNumber(field);
}

std::optional<QByteArray> LibraryFileReader::DeferredImages::decode(std::size_t text) const {
  if (text >= source_->texts.size()) return std::nullopt;
  return base64Decode(source_->texts[text]);
}

LibraryFileReader LibraryFileReader::read(const QString& path) {
  LibraryFileReader result = readWithoutImages(path);
  restoreImages(result);
  return result;
}

LibraryFileReader LibraryFileReader::readWithoutImages(const QString& path) {
  auto source = std::make_shared<DeferredImages::Source>();
  source->file = openRegularFile(path, kMaxLibraryFileBytes);
  const qint64 size = source->file->size();
  // Mapped: the image texts are decoded straight from the file's pages.
  const uchar* mapped = size > 0 ? source->file->map(0, size) : nullptr;
  if (mapped == nullptr) source->readBytes = readAtMost(*source->file, kMaxLibraryFileBytes);
  const std::string_view text =
      mapped != nullptr
          ? std::string_view(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(size))
          : std::string_view(source->readBytes.constData(),
                             static_cast<std::size_t>(source->readBytes.size()));
  SkimmedLibrary skimmed = skim(text);
  const json::Value root = parseSkimmed(path, skimmed.json);
  source->texts = std::move(skimmed.texts);

  const json::ObjectReader object(root);
  LibraryFileReader result;
  auto deferred = std::make_shared<DeferredImages>();
  deferred->source_ = std::move(source);
  result.deferred = std::move(deferred);
  result.package.schemaVersion = object.optionalOr<std::int64_t>("schemaVersion", 1);
  if (const json::Value* stickers = object.find("stickers")) {
    if (!stickers->is_array()) throw json::DecodeError("stickers", "expected an array");
    result.package.stickers = readableStickers(*stickers, result.skippedStickers);
  }
  if (const json::Value* groups = object.find("groups")) {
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
  }
  return result;
}

}  // namespace glimra
