/*
 * Gathers a layout and the stickers it uses into one document, writes it as JSON and reads it
 * back. A save runs from build() through toJson() to writeJsonFile(), which is handed
 * checkWrittenLayout() to decode the staged file. That check and both forms of read() end in
 * fromReader(), so a file is judged before it is kept by the same rules that will load it.
 */
#include "model/session_document.h"

#include <unordered_set>

#include "platform/json_file.h"

namespace glimra {

SessionDocument SessionDocument::build(const Uuid& documentID,
                                       const std::vector<Placement>& placements,
                                       const SheetSettings& settings,
                                       const std::vector<StickerGroup>& groups,
                                       const QByteArray& previewPNGData, const Embed& embed) {
  // A set of ids makes each sticker below one lookup, however many placements share it. With
  // placements of A, A and B, and groups holding [B, C] and [A, B], the document gets B, A, B. A
  // placement whose sticker is in no group adds nothing and raises no error.
  std::unordered_set<Uuid> used;
  for (const Placement& placement : placements) used.insert(placement.stickerID);
  SessionDocument document;
  document.documentID = documentID;
  document.placements = placements;
  document.settings = settings;
  for (const StickerGroup& group : groups) {
    for (const Sticker& sticker : group.stickers) {
      if (!used.contains(sticker.id)) continue;
      document.stickers.push_back(embed ? embed(sticker)
                                        : SessionStickerAsset::fromSticker(sticker));
    }
  }
  document.previewPNGData = previewPNGData;
  return document;
}

std::optional<FileFingerprint> SessionDocument::write(const QString& path,
                                                      const std::function<bool()>& givenUp,
                                                      const PlaceFile& place,
                                                      Durability durability) const {
  // The images are encoded as they are written, never held whole as text as well as bytes:
  // the layout kept as the process is told to end has seconds on a busy machine.
  json::Kept kept;
  // `kept` now points at image bytes owned by this document's stickers, so they must stay put
  // until writeJsonFile() returns.
  json::Ordered coded = toJson(&kept);
  return writeJsonFile(path, std::move(coded), givenUp, place, kept, durability,
                       checkWrittenLayout);
}

void SessionDocument::check(const QString& path) {
  // The decoded document is dropped: only an exception thrown on the way matters.
  fromJson(readJsonFileImagesLeftOut(path));
}

void checkWrittenLayout(const QString& staged) {
  try {
    SessionDocument::check(staged);
  } catch (const std::exception& error) {
    // Whatever standard exception the check raised leaves here as a FileError, with its reason
    // kept in the text.
    throw FileError(
        "The layout as written could not be read back, so the file already there "
        "was kept as it was (" +
        std::string(error.what()) + ").");
  }
}

SessionDocument SessionDocument::read(const QString& path, FileFingerprint* asRead,
                                      std::vector<SessionStickerAsset::Texts>* texts) {
  if (asRead == nullptr) return fromJson(readJsonFile(path), texts);
  return fromJson(readJsonFile(path, *asRead), texts);
}

SessionDocument SessionDocument::fromJson(const json::Value& value) {
  return fromReader(json::ObjectReader(value));
}

SessionDocument SessionDocument::fromJson(json::Value&& value,
                                          std::vector<SessionStickerAsset::Texts>* texts) {
  return fromReader(json::ObjectReader(std::move(value)), texts);
}

SessionDocument SessionDocument::fromReader(const json::ObjectReader& object,
                                            std::vector<SessionStickerAsset::Texts>* texts) {
  SessionDocument document;
  // Kept as found, so a document read and written again carries its old number, not
  // kSchemaVersion.
  document.schemaVersion = object.required<std::int64_t>("schemaVersion");
  document.documentID = object.required<Uuid>("documentID");
  document.placements = object.required<std::vector<Placement>>("placements");
  document.settings = object.required<SheetSettings>("settings");
  if (texts == nullptr) {
    document.stickers = object.required<std::vector<SessionStickerAsset>>("stickers");
  } else {
    // One loop fills both lists, so texts[i] belongs to stickers[i]. The caller's list is cleared
    // only once every sticker has decoded.
    auto read = object.required<std::vector<SessionStickerAssetAsRead>>("stickers");
    document.stickers.reserve(read.size());
    texts->clear();
    texts->reserve(read.size());
    for (SessionStickerAssetAsRead& sticker : read) {
      document.stickers.push_back(std::move(sticker.asset));
      texts->push_back(std::move(sticker.texts));
    }
  }
  document.previewPNGData = object.required<QByteArray>("previewPNGData");
  // Files without these two keys still load, with both flags false.
  document.isTemplate = object.optionalOr<bool>("isTemplate", false);
  document.layoutLocked = object.optionalOr<bool>("layoutLocked", false);
  return document;
}

json::Ordered SessionDocument::toJson(json::Kept* kept) const {
  json::Ordered coded = json::Ordered::array();
  // All stickers add to the same `kept`, so its numbering runs on: two stickers with image and
  // thumbnail take 0, 1, 2 and 3. The preview below is encoded in place either way.
  for (const SessionStickerAsset& sticker : stickers) coded.push_back(sticker.toJson(kept));
  return {{"schemaVersion", schemaVersion},
          {"documentID", documentID.text()},
          {"placements", json::encode(placements)},
          {"settings", settings.toJson()},
          {"stickers", std::move(coded)},
          {"previewPNGData", json::encode(previewPNGData)},
          {"isTemplate", isTemplate},
          {"layoutLocked", layoutLocked}};
}

}  // namespace glimra
