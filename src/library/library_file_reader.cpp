#include "library/library_file_reader.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/library_text_fault.h"
#include "library/skimmed_library_file.h"
#include "platform/base64.h"
#include "platform/bulk_work_pool.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/json.h"
#include "platform/line_logger.h"

namespace glimra {
namespace {

// Where a decoded field holds a stand-in, the text it stands for; nothing otherwise.
std::optional<std::size_t> standInNumber(const std::optional<QByteArray>& bytes) {
  if (!bytes) return {};
  return SkimmedLibraryFile::standInNumber(*bytes);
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

// A group's name, when it is a text the library takes; nothing otherwise (absent, not a text, or
// longer than any name).
std::optional<std::string> readableName(const json::Value* name) {
  if (name == nullptr) return std::nullopt;
  try {
    return json::decode<std::string>(*name);
  } catch (const json::DecodeError&) {
    return std::nullopt;
  }
}

// Decodes the cut-out image texts of every sticker, leaving out and counting a sticker whose
// text does not decode, as a sticker that did not decode.
void restoreImages(LibraryFileReader& result) {
  std::vector<SessionStickerAsset*> stickers;
  const auto collect = [&](std::vector<SessionStickerAsset>& list) {
    for (SessionStickerAsset& asset : list) stickers.push_back(&asset);
  };
  collect(result.package.stickers);
  for (GlimLibraryGroup& group : result.package.groups) collect(group.stickers);
  const std::vector<const SessionStickerAsset*> failed = result.deferred->restore(stickers);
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

// The newest format of library file this version reads and writes.
constexpr std::int64_t kNewestSchemaVersion = 1;

// Why a file is refused, in the user's words after its name, and the parser's own words,
// which mean nothing to the user and go to the log.
struct Refusal {
  const char* why;
  std::string detail;

  json::DecodeError toldOf(const QString& path) const {
    const std::string name = QFileInfo(path).fileName().toStdString();
    logLine("[Library] " + name + " does not read as a library: " + detail);
    return json::DecodeError({}, "\u201C" + name + "\u201D " + why);
  }
};

constexpr const char* kNotALibrary = "is not a Glimra library.";
constexpr const char* kCutShort = "is damaged: it breaks off before the end of the library.";
constexpr const char* kGarbled = "is damaged: part of the library in it is garbled.";
constexpr const char* kNewer =
    "was saved by a newer version of Glimra and cannot be read by this one.";

// The JSON of a library file's text. A whole library followed only by stray bytes is read
// without them, which `stray` notes. Throws Refusal.
json::Value parseLibrary(std::string_view text, LibraryFileReader::StrayBytes& stray) {
  try {
    return json::parse(text);
  } catch (const json::DecodeError& error) {
    const LibraryTextFault fault = LibraryTextFault::of(text);
    switch (fault.kind) {
      case LibraryTextFault::Kind::notAnObject:
        throw Refusal{kNotALibrary, error.what()};
      case LibraryTextFault::Kind::cutShort:
        throw Refusal{kCutShort, error.what()};
      case LibraryTextFault::Kind::garbled:
        throw Refusal{kGarbled, error.what()};
      case LibraryTextFault::Kind::strayBytes:
        break;
    }
    json::Value root;
    try {
      root = json::parse(text.substr(0, fault.end));
    } catch (const json::DecodeError& inside) {
      throw Refusal{kGarbled, inside.what()};
    }
    constexpr std::size_t kFirstStrayBytes = 16;
    stray.count = static_cast<qint64>(text.size() - fault.end);
    stray.first = std::string(text.substr(fault.end, kFirstStrayBytes));
    return root;
  }
}

// How many bytes of the file the last `count` bytes of its skimmed text come from: image
// texts cut out of them count in full.
qint64 fileBytesOfEnd(const SkimmedLibraryFile& skimmed, qint64 count) {
  const auto from = static_cast<qint64>(skimmed.json.size()) - count;
  qint64 cutOut = 0;
  for (std::size_t number = 0; number < skimmed.texts.size(); ++number) {
    const SkimmedLibraryFile::Span& text = skimmed.texts[number];
    const qint64 shorter =
        text.length - static_cast<qint64>(SkimmedLibraryFile::standIn(number).size());
    if (text.offset - cutOut >= from) count += shorter;
    cutOut += shorter;
  }
  return count;
}

// The bytes as the log shows them: those that are not printable as \xNN.
std::string printable(std::string_view bytes) {
  std::string shown;
  for (const char c : bytes) {
    if (c >= ' ' && c <= '~') {
      shown += c;
    } else {
      constexpr std::string_view kDigits = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      shown += "\\x";
      shown += kDigits[byte >> 4];
      shown += kDigits[byte & 0xF];
    }
  }
  return shown;
}

// The parts of a library file: the list of stickers in no group, then the groups.
struct LibraryParts {
  std::int64_t schemaVersion = 1;
  const json::Value* stickers = nullptr;
  const json::Value* groups = nullptr;

  explicit LibraryParts(const json::Value& root) {
    const json::ObjectReader object(root);
    schemaVersion = object.optionalOr<std::int64_t>("schemaVersion", 1);
    stickers = object.find("stickers");
    if (stickers != nullptr && !stickers->is_array())
      throw json::DecodeError("stickers", "expected an array");
    groups = object.find("groups");
    if (groups != nullptr && !groups->is_array())
      throw json::DecodeError("groups", "expected an array");
  }
};

// Whether `root` says it was written in a format newer than this version knows.
bool isNewerThanKnown(const json::Value& root) {
  if (!root.is_object()) return false;
  const auto version = root.find("schemaVersion");
  return version != root.end() && version->is_number() &&
         version->get<double>() > kNewestSchemaVersion;
}

}  // namespace

// The open file, as it was when it was read, and where the image texts lie within it.
struct LibraryFileReader::DeferredImages::Source {
  QString path;  // what the errors name: a file opened by its descriptor has no name
  std::unique_ptr<QFile> file;
  FileStamp stamp;
  // Of the whole file as it was read; nothing for a file opened as just written.
  std::uint64_t digest = 0;
  std::vector<SkimmedLibraryFile::Span> texts;
};

std::optional<std::size_t> LibraryFileReader::DeferredImages::textOf(
    const std::optional<QByteArray>& field) const {
  return standInNumber(field);
}

std::vector<const SessionStickerAsset*> LibraryFileReader::DeferredImages::restore(
    const std::vector<SessionStickerAsset*>& stickers) const {
  std::vector<PendingImage> pending;
  for (SessionStickerAsset* asset : stickers) {
    for (std::optional<QByteArray>* field : {&asset->imageData, &asset->thumbnailData}) {
      if (const auto text = textOf(*field)) pending.push_back({asset, field, *text});
    }
  }
  std::optional<std::string> changed;
  std::mutex noting;
  bulkMap(pending, [this, &changed, &noting](PendingImage& image) {
    try {
      auto bytes = decode(image.text);
      if (bytes) {
        *image.field = std::move(*bytes);
      } else {
        image.failed = true;
      }
    } catch (const FileChanged& error) {
      const std::lock_guard lock(noting);
      changed = error.what();
    }
  });
  // Each sticker would be read from a file it may not be in any more: the whole file is read
  // again rather than some of its stickers lost.
  if (changed) throw FileChanged(*changed);

  std::vector<const SessionStickerAsset*> failed;
  for (const PendingImage& image : pending) {
    if (image.failed && (failed.empty() || failed.back() != image.asset))
      failed.push_back(image.asset);
  }
  return failed;
}

std::optional<QByteArray> LibraryFileReader::DeferredImages::decode(std::size_t text) const {
  if (text >= source_->texts.size()) return std::nullopt;
  const SkimmedLibraryFile::Span span = source_->texts[text];
  const auto bytes = readAt(*source_->file, span.offset, span.length);
  const auto view = [&bytes] {
    return std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size()));
  };
  // Rewritten in place since it was read (by a sync tool, say), the file holds other text
  // there now, or none; touched, or rewritten with the same bytes, it still holds the text.
  if (!bytes || (FileStamp::of(*source_->file) != source_->stamp && !span.holds(view()))) {
    throw FileChanged::whileRead(source_->path);
  }
  return base64Decode(view());
}

std::optional<qint64> LibraryFileReader::DeferredImages::decodedSize(std::size_t text) const {
  if (text >= source_->texts.size()) return std::nullopt;
  const SkimmedLibraryFile::Span span = source_->texts[text];
  if (span.length % 4 != 0) return std::nullopt;
  if (span.length == 0) return 0;
  const auto end = readAt(*source_->file, span.offset + span.length - 2, 2);
  if (!end || FileStamp::of(*source_->file) != source_->stamp) return std::nullopt;
  const qint64 padding = std::count(end->cbegin(), end->cend(), '=');
  return span.length / 4 * 3 - padding;
}

bool LibraryFileReader::DeferredImages::copy(
    std::size_t text, const std::function<void(std::string_view)>& sink) const {
  if (text >= source_->texts.size()) return false;
  if (FileStamp::of(*source_->file) != source_->stamp) return false;
  // Small pieces: a copy holds little memory whatever the size of the image.
  constexpr qint64 kPieceBytes = qint64{1} << 20;
  const SkimmedLibraryFile::Span span = source_->texts[text];
  for (qint64 done = 0; done < span.length;) {
    const qint64 piece = std::min(kPieceBytes, span.length - done);
    const auto bytes = readAt(*source_->file, span.offset + done, piece);
    if (!bytes) {
      throw FileChanged::whileRead(source_->path);
    }
    sink(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    done += piece;
  }
  return true;
}

FileFingerprint LibraryFileReader::DeferredImages::fingerprint() const {
  return {source_->stamp, source_->digest};
}

std::shared_ptr<const LibraryFileReader::DeferredImages> LibraryFileReader::DeferredImages::open(
    const QString& path, const FileStamp& written, std::vector<SkimmedLibraryFile::Span> spans) {
  auto source = std::make_shared<Source>();
  source->path = path;
  source->file = openRegularFile(path, kMaxLibraryFileBytes);
  source->stamp = FileStamp::of(*source->file);
  if (source->stamp != written) {
    throw FileError("\u201C" + QFileInfo(path).fileName().toStdString() +
                    "\u201D changed as soon as it was written");
  }
  source->texts = std::move(spans);
  auto images = std::make_shared<DeferredImages>();
  images->source_ = std::move(source);
  return images;
}

LibraryFileReader LibraryFileReader::read(const QString& path) {
  return whileSteady([&path] {
    LibraryFileReader result = readWithoutImages(path);
    restoreImages(result);
    return result;
  });
}

LibraryFileReader LibraryFileReader::readWithoutImages(const QString& path) {
  auto source = std::make_shared<DeferredImages::Source>();
  source->path = path;
  source->file = openRegularFile(path, kMaxLibraryFileBytes);
  source->stamp = FileStamp::of(*source->file);
  SkimmedLibraryFile skimmed = SkimmedLibraryFile::read(*source->file, path, source->stamp.size);
  // Read twice over, the text and where its images lie may come from two versions of a file
  // rewritten in between.
  if (FileStamp::of(*source->file) != source->stamp) {
    throw FileChanged::whileRead(path);
  }
  json::Value root;
  std::optional<LibraryParts> parts;
  LibraryFileReader result;
  try {
    root = parseLibrary(skimmed.json, result.strayBytes);
    try {
      parts.emplace(root);
    } catch (const json::DecodeError& error) {
      throw Refusal{isNewerThanKnown(root) ? kNewer : kNotALibrary, error.what()};
    }
  } catch (const Refusal& refusal) {
    // Opened while another program was writing it, the file was not whole yet.
    if (FileStamp::of(*source->file) != source->stamp) throw FileChanged::whileRead(path);
    throw refusal.toldOf(path);
  }
  if (result.strayBytes.count > 0) {
    result.strayBytes.count = fileBytesOfEnd(skimmed, result.strayBytes.count);
    logLine("[Library] " + QFileInfo(path).fileName().toStdString() +
            " holds bytes after the end of the library, left out: " +
            std::to_string(result.strayBytes.count) + ", starting " +
            printable(result.strayBytes.first));
  }
  source->texts = std::move(skimmed.texts);
  source->digest = skimmed.digest;

  auto deferred = std::make_shared<DeferredImages>();
  deferred->source_ = std::move(source);
  result.deferred = std::move(deferred);
  result.package.schemaVersion = parts->schemaVersion;
  if (const json::Value* stickers = parts->stickers) {
    result.package.stickers = readableStickers(*stickers, result.skippedStickers);
  }
  if (const json::Value* groups = parts->groups) {
    for (const json::Value& entry : *groups) {
      const json::Value* name =
          entry.is_object() && entry.contains("name") ? &entry["name"] : nullptr;
      const json::Value* stickers =
          entry.is_object() && entry.contains("stickers") ? &entry["stickers"] : nullptr;
      std::optional<std::string> groupName = readableName(name);
      if (!groupName || stickers == nullptr || !stickers->is_array()) {
        if (stickers != nullptr && stickers->is_array()) result.skippedStickers += stickers->size();
        continue;
      }
      result.package.groups.push_back(GlimLibraryGroup{
          std::move(*groupName), readableStickers(*stickers, result.skippedStickers)});
    }
  }
  return result;
}

}  // namespace glimra
