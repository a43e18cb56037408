#include "state/layout_save_snapshot.h"

#include <string>
#include <unordered_set>
#include <utility>

#include "model/image_texts.h"
#include "model/session_document.h"
#include "platform/base64.h"
#include "platform/file_io.h"
#include "state/document_file.h"

namespace glimra {
namespace {

// Where one sticker's files are among the texts kept for the layout's file.
struct StickerTexts {
  std::optional<std::size_t> image;
  std::optional<std::size_t> thumbnail;
};

}  // namespace

SessionDocument LayoutSaveSnapshot::document() const {
  return build({});
}

SessionDocument LayoutSaveSnapshot::build(const SessionDocument::Embed& embed) const {
  if (stickerFilesReady) stickerFilesReady();
  const QByteArray preview = requireSheetPreview(drawPreview ? drawPreview() : std::nullopt);
  SessionDocument document =
      SessionDocument::build(documentID, placements, withEmbeddedBackground(sheetSettings),
                             placedStickers, preview, embed);
  document.layoutLocked = layoutLocked;
  return document;
}

std::optional<FileFingerprint> LayoutSaveSnapshot::write(const QString& path, ImageTexts* kept,
                                                         const PlaceFile& place) const {
  if (kept == nullptr) return writeDocumentFile(document(), path, {}, place);
  // The files' texts are written from where they are kept: the document holds none of their
  // bytes, nor its coded value a copy of their texts.
  json::Kept texts;
  std::vector<std::shared_ptr<const std::string>> held;
  json::Ordered coded = codedWith(
      [kept](const QString& file, bool withHash) -> std::optional<FileText> {
        const ImageTexts::Text* text = kept->of(file, withHash);
        if (text == nullptr) return std::nullopt;
        return FileText{text->base64, text->hash};
      },
      texts, held);
  kept->forgetUnused();
  return writeDocumentFile(std::move(coded), path, {}, place, texts);
}

std::optional<FileFingerprint> LayoutSaveSnapshot::writeKeep(
    const QString& path, const ImageTexts& kept, const std::function<bool()>& givenUp) const {
  json::Kept texts;
  std::vector<std::shared_ptr<const std::string>> held;
  json::Ordered coded = codedWith(
      [&kept, &givenUp](const QString& file, bool) -> std::optional<FileText> {
        if (std::shared_ptr<const std::string> text = kept.current(file)) return FileText{text, {}};
        // Given up, the files left are not read: nothing of the keep is written.
        if (givenUp && givenUp()) return std::nullopt;
        try {
          return FileText{std::make_shared<const std::string>(base64Encode(readFile(file))), {}};
        } catch (const FileError&) {
          return std::nullopt;
        }
      },
      texts, held);
  return writeDocumentFile(std::move(coded), path, givenUp, {}, texts, ReadBack::structureAndDigest,
                           Durability::unsynced);
}

json::Ordered LayoutSaveSnapshot::codedWith(
    const TextOf& textOf, json::Kept& texts,
    std::vector<std::shared_ptr<const std::string>>& held) const {
  std::vector<StickerTexts> stickerTexts;
  const auto embed = [&textOf, &texts, &held, &stickerTexts](const Sticker& sticker) {
    SessionStickerAsset asset = SessionStickerAsset::withoutFiles(sticker);
    const auto textOfFile =
        [&](const std::optional<std::string>& file,
            bool withHash) -> std::pair<std::optional<std::size_t>, std::optional<FileText>> {
      std::optional<FileText> text =
          file ? textOf(QString::fromStdString(*file), withHash) : std::nullopt;
      if (!text) return {std::nullopt, std::nullopt};
      texts.texts.push_back(*text->base64);
      held.push_back(text->base64);
      return {texts.texts.size() - 1, std::move(text)};
    };
    const auto [image, imageText] = textOfFile(sticker.fileURL, !asset.sourceFileHash);
    if (imageText && !asset.sourceFileHash) asset.sourceFileHash = imageText->hash;
    stickerTexts.push_back({image, textOfFile(sticker.thumbnailURL, false).first});
    return asset;
  };
  json::Ordered coded = build(embed).toJson();
  json::Ordered& stickers = coded["stickers"];
  for (std::size_t i = 0; i < stickerTexts.size(); ++i) {
    if (stickerTexts[i].image) stickers[i]["imageData"] = json::standIn(*stickerTexts[i].image);
    if (stickerTexts[i].thumbnail)
      stickers[i]["thumbnailData"] = json::standIn(*stickerTexts[i].thumbnail);
  }
  return coded;
}

std::vector<StickerGroup> placedStickersOf(const std::vector<StickerGroup>& groups,
                                           const std::vector<Placement>& placements) {
  std::unordered_set<Uuid> used;
  for (const Placement& placement : placements) used.insert(placement.stickerID);
  std::vector<StickerGroup> placed;
  for (const StickerGroup& group : groups) {
    StickerGroup kept{group.id, group.name, group.kind, {}};
    for (const Sticker& sticker : group.stickers) {
      if (used.contains(sticker.id)) kept.stickers.push_back(sticker);
    }
    if (!kept.stickers.empty()) placed.push_back(std::move(kept));
  }
  return placed;
}

}  // namespace glimra
