/*
 * Turns the copied layout into its file, either as a whole document in memory or straight to disk.
 * Both ways go through build(), which has the sticker files put in place, draws the preview and
 * assembles the document. Given kept texts, write() has build() leave the image bytes out, marks
 * their places in the coded JSON and hands the texts to the file writer beside it.
 */
#include "state/layout_save_snapshot.h"

#include <string>
#include <unordered_set>
#include <utility>

#include "model/image_texts.h"
#include "model/session_document.h"
#include "state/document_file.h"

namespace glimra {
namespace {

// Where one sticker's files are among the texts kept for the layout's file.
struct StickerTexts {
  // Indexes into json::Kept::texts; nothing when the sticker has no such file or no text came back
  // for it.
  std::optional<std::size_t> image;
  std::optional<std::size_t> thumbnail;
};

}  // namespace

SessionDocument LayoutSaveSnapshot::document() const {
  return build({});
}

SessionDocument LayoutSaveSnapshot::build(const SessionDocument::Embed& embed) const {
  // Must come first: the background and the stickers' images are read further down.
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
  std::vector<StickerTexts> stickerTexts;
  const auto embed = [kept, &texts, &stickerTexts](const Sticker& sticker) {
    SessionStickerAsset asset = SessionStickerAsset::withoutFiles(sticker);
    const auto textOf = [kept, &texts](const std::optional<std::string>& file, bool withHash)
        -> std::pair<std::optional<std::size_t>, const ImageTexts::Text*> {
      // The hash is asked for only when the sticker does not carry one, which spares the work for
      // the others and for thumbnails.
      const ImageTexts::Text* text =
          file ? kept->of(QString::fromStdString(*file), withHash) : nullptr;
      if (text == nullptr) return {std::nullopt, nullptr};
      texts.texts.push_back(text->base64);
      return {texts.texts.size() - 1, text};
    };
    const auto [image, imageText] = textOf(sticker.fileURL, !asset.sourceFileHash);
    if (imageText != nullptr && !asset.sourceFileHash) asset.sourceFileHash = imageText->hash;
    // Added for a sticker without texts too, so that entry i stays sticker i. A first sticker with
    // both files gets 0 and 1; a second with only a thumbnail gets nothing and 2.
    stickerTexts.push_back({image, textOf(sticker.thumbnailURL, false).first});
    return asset;
  };
  json::Ordered coded = build(embed).toJson();
  // Only now has each sticker of this layout asked for its texts; called before build(), this
  // would take them for unused.
  kept->forgetUnused();
  json::Ordered& stickers = coded["stickers"];
  for (std::size_t i = 0; i < stickerTexts.size(); ++i) {
    if (stickerTexts[i].image) stickers[i]["imageData"] = json::standIn(*stickerTexts[i].image);
    if (stickerTexts[i].thumbnail)
      stickers[i]["thumbnailData"] = json::standIn(*stickerTexts[i].thumbnail);
  }
  return writeDocumentFile(std::move(coded), path, {}, place, texts);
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
    // Groups left empty are dropped: with stickers 1 and 2 in one group, 3 in another, and 2
    // placed twice, the result is the first group holding just 2.
    if (!kept.stickers.empty()) placed.push_back(std::move(kept));
  }
  return placed;
}

}  // namespace glimra
