/*
 * Turns a sticker whose images are files on disk into a record that holds their bytes, and back
 * again. fromSticker() reads the files in, toJson() and fromReader() carry the record through
 * JSON, and materializeSticker() writes the files out and rebuilds the sticker. Optional fields
 * stay unset rather than empty along the way, and unset ones are left out of the JSON.
 * SessionStickerAssetAsRead is the variant that hands over the images' base64 text.
 */
#include "model/session_sticker_asset.h"

#include <QFileInfo>

#include "model/background_image_file.h"
#include "model/sticker_packages_folder.h"
#include "model/svg_import.h"
#include "platform/base64.h"
#include "platform/file_io.h"
#include "platform/hashing.h"
#include "platform/sha256.h"

namespace glimra {
namespace {

// No path and a file that cannot be read give the same answer, nothing, so one lost image does not
// stop a layout from being embedded.
std::optional<QByteArray> readWhole(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  try {
    return readFile(QString::fromStdString(*path));
  } catch (const FileError&) {
    return std::nullopt;
  }
}

// Works on the text of the path alone, so the file need not exist: "photos/cat.png" gives
// "cat.png".
std::optional<std::string> lastComponent(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  return QFileInfo(QString::fromStdString(*path)).fileName().toStdString();
}

}  // namespace

// Gives the sticker-wide outline to the first layer that is an image trace or an SVG, replacing
// any merged outline it had, and leaves later ones alone. Comparing the optional with true makes
// an unset `merge` count as false. With no layer of either kind, nothing changes.
void applyStickerLevelOutline(std::vector<StickerCutLayer>& layers,
                              const std::optional<bool>& merge,
                              const std::optional<CutPath>& outline) {
  if (merge != true || !outline) return;
  for (auto& layer : layers) {
    if (layer.kind != StickerCutLayer::Kind::imageTrace && layer.kind != StickerCutLayer::Kind::svg)
      continue;
    layer.mergeSingleOutline = true;
    layer.mergedOutlinePath = outline;
    return;
  }
}

SessionStickerAsset SessionStickerAsset::fromSticker(const Sticker& sticker) {
  SessionStickerAsset asset = withoutFiles(sticker);
  asset.imageData = readWhole(sticker.fileURL);
  // A hash the sticker brought along wins; the bytes are hashed only when it has none. With
  // neither a hash nor a readable file the field stays unset.
  if (!asset.sourceFileHash && asset.imageData) asset.sourceFileHash = sha256Hex(*asset.imageData);
  asset.thumbnailData = readWhole(sticker.thumbnailURL);
  return asset;
}

SessionStickerAsset SessionStickerAsset::withoutFiles(const Sticker& sticker) {
  SessionStickerAsset asset;
  asset.id = sticker.id;
  asset.name = sticker.name;
  asset.originalFileName = lastComponent(sticker.fileURL);
  // Falls back on the name set just above, so the two lines must keep this order.
  asset.sourceFileName = sticker.sourceFileName ? sticker.sourceFileName : asset.originalFileName;
  asset.sourceFileHash = sticker.sourceFileHash;
  if (sticker.fileURL) {
    const QString suffix = QFileInfo(QString::fromStdString(*sticker.fileURL)).suffix();
    // Only the part after the last dot counts: "cat.final.png" gives "png". A name without a dot
    // leaves the field unset, and safeFileExtension() then looks further.
    if (!suffix.isEmpty()) asset.imageFileExtension = suffix.toStdString();
  }
  // An empty list is stored as unset, which keeps the key out of the JSON; materializeSticker()
  // turns it back into an empty list. The two flags below likewise are stored only when true.
  if (!sticker.cutLayers.empty()) asset.cutLayers = sticker.cutLayers;
  if (sticker.preferredPlacementSize) {
    asset.preferredPlacementWidth = sticker.preferredPlacementSize->width;
    asset.preferredPlacementHeight = sticker.preferredPlacementSize->height;
  }
  if (sticker.mergeSingleOutline) asset.mergeSingleOutline = true;
  asset.mergedOutlinePath = sticker.mergedOutlinePath;
  if (sticker.cropRasterToCutLine) asset.cropRasterToCutLine = true;
  return asset;
}

std::string SessionStickerAsset::safeFileExtension() const {
  if (imageFileExtension && !imageFileExtension->empty()) {
    // A given extension settles the matter even when refused: the original file name is not tried
    // after it, and "png" is the answer. The result becomes part of a file name, hence the test on
    // both sources.
    return isSafeFileExtension(*imageFileExtension) ? *imageFileExtension : "png";
  }
  if (originalFileName) {
    const std::string suffix =
        QFileInfo(QString::fromStdString(*originalFileName)).suffix().toStdString();
    if (isSafeFileExtension(suffix)) return suffix;
  }
  return "png";
}

Sticker SessionStickerAsset::materializeSticker() const {
  const QString folder = stickerPackagesDirectory();
  const QString extension = QString::fromStdString(safeFileExtension());
  const QString stem = QString::fromStdString(id.text());

  Sticker sticker;
  sticker.id = id;
  sticker.name = name;
  // Files are named by the sticker's id, not by its display name, and the thumbnail shares the
  // image's extension with "-thumb" added to the stem. Without bytes nothing is written and the
  // path stays unset.
  if (imageData) sticker.fileURL = writeFileOnce(folder, stem, extension, *imageData).toStdString();
  if (thumbnailData)
    sticker.thumbnailURL =
        writeFileOnce(folder, stem + "-thumb", extension, *thumbnailData).toStdString();
  sticker.cutLayers = cutLayers.value_or(std::vector<StickerCutLayer>{});

  // The outline is imported afresh from the SVG's own bytes; lower-casing lets "SVG" count too.
  // When the import gives nothing, the layers stay as they were saved.
  if (extension.toLower() == QLatin1String("svg") && sticker.fileURL && imageData) {
    if (const auto imported = importSVGCutPath(*imageData)) {
      const CutPath path{*imported};
      if (sticker.cutLayers.empty()) {
        StickerCutLayer layer;
        layer.id = Uuid::random();
        layer.name = "Cut 1";
        layer.path = path;
        layer.cutMarginMM = 0;
        layer.appliesCutMargin = true;
        layer.kind = StickerCutLayer::Kind::svg;
        sticker.cutLayers.push_back(std::move(layer));
      } else {
        for (auto& layer : sticker.cutLayers) {
          // Only an SVG layer whose path is still the plain unit rectangle takes the imported
          // outline, and only the first such layer. Any other saved path is kept.
          if (layer.kind != StickerCutLayer::Kind::svg || layer.path != CutPath::unitRectangle())
            continue;
          layer.path = path;
          layer.appliesCutMargin = true;
          break;
        }
      }
    }
  }
  // Has to follow the SVG step: a sticker saved without layers may only now have the SVG layer
  // that can take the outline.
  applyStickerLevelOutline(sticker.cutLayers, mergeSingleOutline, mergedOutlinePath);

  // Both sides must be present and above zero: a width of 40 with a height of 0 gives no preferred
  // size. NaN fails the comparison as well.
  if (preferredPlacementWidth && preferredPlacementHeight && *preferredPlacementWidth > 0 &&
      *preferredPlacementHeight > 0) {
    sticker.preferredPlacementSize = Size{*preferredPlacementWidth, *preferredPlacementHeight};
  }
  sticker.sourceFileName = sourceFileName ? sourceFileName : lastComponent(sticker.fileURL);
  sticker.sourceFileHash = sourceFileHash;
  sticker.cropRasterToCutLine = cropRasterToCutLine == true;
  return sticker;
}

SessionStickerAsset SessionStickerAsset::fromJson(const json::Value& value) {
  return fromReader(json::ObjectReader(value));
}

SessionStickerAsset SessionStickerAsset::fromJson(json::Value&& value) {
  return fromReader(json::ObjectReader(std::move(value)));
}

SessionStickerAssetAsRead SessionStickerAssetAsRead::fromJson(const json::Value& value) {
  // `value` is const here, so the texts are copied, and the asset holds the decoded bytes beside
  // them. The overload below moves the texts out instead.
  SessionStickerAssetAsRead read{SessionStickerAsset::fromJson(value), {}};
  const auto textOf = [&value](const char* key, std::optional<std::string>& text) {
    if (const auto found = value.find(key); found != value.end() && found->is_string())
      text = found->get_ref<const std::string&>();
  };
  textOf("imageData", read.texts.image);
  textOf("thumbnailData", read.texts.thumbnail);
  return read;
}

SessionStickerAssetAsRead SessionStickerAssetAsRead::fromJson(json::Value&& value) {
  if (!value.is_object()) throw json::DecodeError({}, "expected an object");
  // The texts are taken out first, and the rest decoded without them: their bytes are made
  // only as each is written out.
  SessionStickerAssetAsRead read;
  const auto take = [&value](const char* key, std::optional<std::string>& text) {
    const auto found = value.find(key);
    // Anything but a string stays where it is, for the decoding of the rest to deal with.
    if (found == value.end() || !found->is_string()) return;
    // The text is checked here because the decoding below no longer sees it; underKey() puts the
    // key into the error.
    if (!isBase64(found->get_ref<const std::string&>()))
      throw json::DecodeError({}, "invalid base64").underKey(key);
    text = std::move(found->get_ref<std::string&>());
    *found = nullptr;
  };
  take("imageData", read.texts.image);
  take("thumbnailData", read.texts.thumbnail);
  read.asset = SessionStickerAsset::fromJson(std::as_const(value));
  // Frees what is left of this sticker's JSON now, not when the whole document's value goes.
  value = nullptr;
  return read;
}

SessionStickerAsset SessionStickerAsset::fromReader(const json::ObjectReader& object) {
  SessionStickerAsset asset;
  // Only the id and the name must be there. A field added here also belongs in toJson() and in the
  // hash at the end.
  asset.id = object.required<Uuid>("id");
  asset.name = object.required<std::string>("name");
  asset.originalFileName = object.optional<std::string>("originalFileName");
  asset.sourceFileName = object.optional<std::string>("sourceFileName");
  asset.sourceFileHash = object.optional<std::string>("sourceFileHash");
  asset.imageFileExtension = object.optional<std::string>("imageFileExtension");
  asset.imageData = object.optional<QByteArray>("imageData");
  asset.thumbnailData = object.optional<QByteArray>("thumbnailData");
  asset.cutLayers = object.optional<std::vector<StickerCutLayer>>("cutLayers");
  asset.preferredPlacementWidth = object.optional<double>("preferredPlacementWidth");
  asset.preferredPlacementHeight = object.optional<double>("preferredPlacementHeight");
  asset.mergeSingleOutline = object.optional<bool>("mergeSingleOutline");
  asset.mergedOutlinePath = object.optional<CutPath>("mergedOutlinePath");
  asset.cropRasterToCutLine = object.optional<bool>("cropRasterToCutLine");
  asset.isPlaceholder = object.optional<bool>("isPlaceholder");
  return asset;
}

json::Ordered SessionStickerAsset::toJson(json::Kept* kept) const {
  // Room for every key at once: the object's entries cannot be moved when it grows (their
  // keys are const), so each growth would copy the megabytes of image text put in before.
  json::Ordered out = json::Ordered::object();
  // Fifteen is the id, the name and the thirteen optional fields below; a new key needs the number
  // raised.
  out.get_ref<json::Ordered::object_t&>().reserve(15);
  out["id"] = id.text();
  out["name"] = name;
  const auto put = [&out](const char* key, const auto& field) {
    // Tests whether the field is set, not its value: a flag set to false is written as false, an
    // unset one gets no key.
    if (field) out[key] = json::encode(*field);
  };
  put("originalFileName", originalFileName);
  put("sourceFileName", sourceFileName);
  put("sourceFileHash", sourceFileHash);
  put("imageFileExtension", imageFileExtension);
  const auto putBytes = [&out, kept](const char* key, const std::optional<QByteArray>& bytes) {
    if (!bytes) return;
    if (kept == nullptr) {
      out[key] = json::encode(*bytes);
      return;
    }
    kept->bytes.push_back(&*bytes);
    out[key] = json::bytesStandIn(kept->bytes.size() - 1);
  };
  putBytes("imageData", imageData);
  putBytes("thumbnailData", thumbnailData);
  put("cutLayers", cutLayers);
  put("preferredPlacementWidth", preferredPlacementWidth);
  put("preferredPlacementHeight", preferredPlacementHeight);
  put("mergeSingleOutline", mergeSingleOutline);
  put("mergedOutlinePath", mergedOutlinePath);
  put("cropRasterToCutLine", cropRasterToCutLine);
  put("isPlaceholder", isPlaceholder);
  return out;
}

}  // namespace glimra

std::size_t std::hash<glimra::SessionStickerAsset>::operator()(
    const glimra::SessionStickerAsset& a) const noexcept {
  const auto text = [](const std::optional<std::string>& t) {
    return t ? std::hash<std::string>{}(*t) : 1u;
  };
  const auto bytes = [](const std::optional<QByteArray>& b) { return b ? qHash(*b) : 1u; };
  // Starts at 1 for no list and 2 for an empty one, so the two differ; three layers start at 5.
  // Each layer is then mixed in turn, which makes their order count.
  std::size_t layers = a.cutLayers ? a.cutLayers->size() + 2 : 1;
  if (a.cutLayers) {
    for (const auto& layer : *a.cutLayers)
      layers = glimra::hashValues(layers, std::hash<glimra::StickerCutLayer>{}(layer));
  }
  // Each flag becomes one of three numbers: 0 when unset, 2 for false, 3 for true. An unset width
  // or height hashes as -1, the same as a stored -1, which costs at worst a collision.
  return glimra::hashValues(
      a.id, a.name, text(a.originalFileName), text(a.sourceFileName), text(a.sourceFileHash),
      text(a.imageFileExtension), bytes(a.imageData), bytes(a.thumbnailData), layers,
      a.preferredPlacementWidth.value_or(-1), a.preferredPlacementHeight.value_or(-1),
      a.mergeSingleOutline.value_or(false) + 2 * a.mergeSingleOutline.has_value(),
      a.mergedOutlinePath ? std::hash<glimra::CutPath>{}(*a.mergedOutlinePath) : 1u,
      a.cropRasterToCutLine.value_or(false) + 2 * a.cropRasterToCutLine.has_value(),
      a.isPlaceholder.value_or(false) + 2 * a.isPlaceholder.has_value());
}
