#include "library/library_file_writer.h"

#include <QByteArray>
#include <QIODevice>
#include <algorithm>
#include <string_view>
#include <utility>

#include "model/session_sticker_asset.h"
#include "platform/base64.h"
#include "platform/file_io.h"
#include "platform/json.h"
#include "platform/line_logger.h"
#include "platform/sha256.h"

namespace glimra {
namespace {

// Where a sticker's object starts in the file: inside the root object, the groups list, a
// group and its stickers list.
constexpr int kStickerLevel = 4;
// Bytes encoded at a time: a multiple of three, so the pieces' texts join into the whole's.
constexpr qsizetype kEncodePieceBytes = 3 * 16384;

// Ends the writing of a file whose device stopped taking bytes (a full disk); the device
// tells why.
struct DeviceRefused {};

std::string indentation(int level) {
  return std::string(static_cast<std::size_t>(2 * level), ' ');
}

// Pretty text written at level 0, moved to `level`: every line after the first is indented
// further. Text within strings holds no line breaks, which are always escaped.
std::string atLevel(std::string text, int level) {
  const std::string lineBreak = "\n" + indentation(level);
  std::string moved;
  moved.reserve(text.size() + text.size() / 16);
  std::size_t from = 0;
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
    moved.append(text, from, at - from);
    moved += lineBreak;
    from = at + 1;
  }
  moved.append(text, from);
  return moved;
}

}  // namespace

// One file being written: where its image texts go, and what it holds once written.
class LibraryFileWriter::Session {
 public:
  Session(const std::unordered_map<std::string, Known>& known, QIODevice& device)
      : known_(known), device_(device) {}

  std::vector<SkimmedLibraryFile::Span> spans;
  // The texts written, by image file; `file` is left for the caller to fill in.
  std::unordered_map<std::string, Known> texts;
  qint64 size = 0;
  // Of every byte written, so the file can later be told from one put in its place.
  FileFingerprint::Digest digest;

  void writeLibrary(const std::vector<StickerGroup>& groups) {
    put("{\n  \"groups\": ");
    if (groups.empty()) put("[]");
    for (std::size_t g = 0; g < groups.size(); ++g) {
      put(g == 0 ? "[\n    {\n      \"name\": " : ",\n    {\n      \"name\": ");
      put(json::writePretty(json::Ordered(groups[g].name)));
      put(",\n      \"stickers\": ");
      const std::vector<Sticker>& stickers = groups[g].stickers;
      if (stickers.empty()) put("[]");
      for (std::size_t s = 0; s < stickers.size(); ++s) {
        put(s == 0 ? "[\n" : ",\n");
        put(indentation(kStickerLevel));
        writeSticker(stickers[s]);
      }
      if (!stickers.empty()) put("\n      ]");
      put("\n    }");
    }
    if (!groups.empty()) put("\n  ]");
    put(",\n  \"schemaVersion\": 1,\n  \"stickers\": []\n}");
  }

 private:
  // Where an image file's text comes from: the text of another file, or the file's bytes.
  struct ImageSource {
    std::string path;
    FileStamp stamp;
    const Known* copy = nullptr;
    QByteArray bytes;
    std::optional<std::string> hash;
  };

  void put(std::string_view text) {
    if (text.empty()) return;
    if (device_.write(text.data(), static_cast<qint64>(text.size())) < 0) throw DeviceRefused{};
    digest.add(text.data(), text.size());
    size += static_cast<qint64>(text.size());
  }

  // Whether a text written before still holds the image file as it is now.
  static bool stillHolds(const Known& known, const FileStamp& image) {
    if (known.image) return *known.image == image;
    return known.file->decodedSize(known.text) == image.size;
  }

  // Where the text of the image file at `path` comes from; nothing when the file cannot be
  // read, which leaves its field out as a save always has. `needsHash` when the sticker
  // carries no hash of its image.
  std::optional<ImageSource> sourceOf(const std::optional<std::string>& path, bool needsHash) {
    if (!path) return std::nullopt;
    const QString file = QString::fromStdString(*path);
    // Taken before the bytes are read: a file changed in between looks changed next time.
    const auto stamp = FileStamp::at(file);
    if (!stamp) return std::nullopt;
    ImageSource source{*path, *stamp};
    const auto known = known_.find(*path);
    if (known != known_.end() && (!needsHash || known->second.hash) &&
        stillHolds(known->second, *stamp)) {
      source.copy = &known->second;
      source.hash = known->second.hash;
      return source;
    }
    try {
      source.bytes = readFile(file);
    } catch (const FileError&) {
      return std::nullopt;
    }
    if (needsHash) source.hash = sha256Hex(source.bytes);
    return source;
  }

  void writeText(ImageSource& source) {
    const qint64 start = size;
    bool copied = false;
    if (source.copy != nullptr) {
      copied = source.copy->file->copy(source.copy->text,
                                       [this](std::string_view piece) { put(piece); });
    }
    if (!copied) {
      if (source.copy != nullptr) {
        // The file that held the text is no longer as it was read: the image is read after
        // all, whatever it cost.
        source.bytes = readFile(QString::fromStdString(source.path));
      }
      for (qsizetype at = 0; at < source.bytes.size(); at += kEncodePieceBytes) {
        const qsizetype length = std::min(kEncodePieceBytes, source.bytes.size() - at);
        put(base64Encode(QByteArray::fromRawData(source.bytes.constData() + at, length)));
      }
      source.bytes = QByteArray();
    }
    texts.insert_or_assign(source.path, Known{nullptr, spans.size(), source.stamp, source.hash});
    spans.push_back({start, size - start, std::nullopt});
  }

  void writeSticker(const Sticker& sticker) {
    SessionStickerAsset asset = SessionStickerAsset::withoutFiles(sticker);
    auto image = sourceOf(sticker.fileURL, !asset.sourceFileHash);
    auto thumbnail = sourceOf(sticker.thumbnailURL, false);
    if (image) {
      if (!asset.sourceFileHash) asset.sourceFileHash = image->hash;
      asset.imageData = QByteArray();
    }
    if (thumbnail) asset.thumbnailData = QByteArray();
    // The sticker's text with its image fields empty, and their texts put between the quotes.
    const std::string text = atLevel(json::writePretty(asset.toJson()), kStickerLevel);
    std::size_t from = 0;
    const auto fill = [&](const char* key, ImageSource& source) {
      const std::string opening = "\n" + indentation(kStickerLevel + 1) + "\"" + key + "\": \"";
      const std::size_t at = text.find(opening, from) + opening.size();
      put(std::string_view(text).substr(from, at - from));
      writeText(source);
      from = at;
    };
    if (image) fill("imageData", *image);
    if (thumbnail) fill("thumbnailData", *thumbnail);
    put(std::string_view(text).substr(from));
  }

  const std::unordered_map<std::string, Known>& known_;
  QIODevice& device_;
};

void LibraryFileWriter::write(const std::vector<StickerGroup>& groups, const QString& path,
                              const PlaceFile& place, Durability durability) {
  std::optional<Session> session;
  const FileStamp written = writeFileAtomically(
      path,
      [&](QIODevice& device) {
        try {
          session.emplace(known_, device).writeLibrary(groups);
        } catch (const DeviceRefused&) {
          // The device has the reason, which the atomic write reports.
        }
      },
      place, durability);
  lastWritten_ = FileFingerprint{written, session->digest.value()};
  // The texts are taken from the new file from now on, so the old one can go.
  known_.clear();
  try {
    const auto file =
        LibraryFileReader::DeferredImages::open(path, written, std::move(session->spans));
    for (auto& [image, text] : session->texts) {
      text.file = file;
      known_.insert_or_assign(image, std::move(text));
    }
  } catch (const FileError& error) {
    // The next save encodes every image again.
    logLine(std::string("[Library] The saved library cannot be copied from: ") + error.what());
  }
}

void LibraryFileWriter::know(const KnownImageTexts& texts) {
  for (const auto& [image, text] : texts.byImagePath) {
    known_.insert_or_assign(image, Known{texts.file, text, std::nullopt, std::nullopt});
  }
}

}  // namespace glimra
