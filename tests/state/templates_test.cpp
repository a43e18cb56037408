/*
 * Checks how an open layout is written as a template and how a template opens again. Writing swaps
 * the used stickers for numbered placeholder images under new identifiers, draws the preview with
 * them, and leaves the open layout as it was. The tests then read the file back as a
 * `SessionDocument` or open it in another state. Panels and alerts are answered from lists in
 * `dialogs`, so an answer must be queued before the call that asks for it.
 */
#include <QFileInfo>
#include <set>

#include "document_fixture.h"
#include "model/session_document.h"
#include "platform/file_io.h"

namespace glimra {
namespace {

using testing::DocumentFixture;

TEST_F(DocumentFixture, TemplateHoldsNumberedPlaceholdersUnderNewIdentifiers) {
  // The images differ in size so that `placeholderSizes` can show which sticker each placeholder
  // was made for: 300 x 100 here, and 40 x 20 for the second.
  const Sticker first = makeSticker("first", 300, 100);
  const Sticker second = makeSticker("second");
  Sticker unreadable = makeSticker("unreadable");
  // With no file to read a size from, the placeholder falls back to 512 x 512 and the template is
  // still written.
  unreadable.fileURL = path("gone.png").toStdString();
  // Placed in another order than the library's: the numbers follow the library.
  layOut({first, second, unreadable}, {1, 0, 1, 2, 1});
  state->setDocumentURL(path("Layout.glimra"));
  state->setDocumentModified(false);
  // Both are taken before saving, because the stickers point at placeholder files for a while and
  // must be back on their own images afterwards.
  const auto libraryBefore = state->library();
  const auto snapshotBefore = state->captureSnapshot();

  // The answer has no extension; the file is expected as `Cards.glimtpl`.
  dialogs.saveAnswers.push_back(path("Cards"));
  ASSERT_TRUE(state->saveAsTemplate());
  EXPECT_EQ(dialogs.savePanels.at(0).title, "Save as Template");
  EXPECT_EQ(dialogs.savePanels.at(0).suggestedName, "Layout.glimtpl");
  const QString file = path("Cards.glimtpl");
  EXPECT_EQ(state->templateSourceURL, file);
  EXPECT_EQ(state->captureSnapshot(), snapshotBefore) << "the open layout is unchanged";
  EXPECT_EQ(state->library(), libraryBefore) << "stickers point at their own images again";
  EXPECT_EQ(placeholderSizes,
            (std::vector<std::pair<double, double>>{{300, 100}, {40, 20}, {512, 512}}));

  // While the preview was drawn, the used stickers showed their placeholders.
  ASSERT_EQ(fileURLsSeenByPreview.size(), 3u);
  // One entry for each used sticker, not for each of the five placements.
  for (const auto& seen : fileURLsSeenByPreview) {
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->find("GlimTemplatePreview-") != std::string::npos) << *seen;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(*seen)))
        << "the temporary folder is gone";
  }

  const SessionDocument written = SessionDocument::read(file);
  EXPECT_TRUE(written.isTemplate);
  EXPECT_TRUE(written.layoutLocked);
  // The template is a document of its own, so it must not share the open layout's identifier.
  EXPECT_NE(written.documentID, state->documentID);
  ASSERT_EQ(written.stickers.size(), 3u);
  std::set<Uuid> newIDs;
  for (std::size_t i = 0; i < written.stickers.size(); ++i) {
    const SessionStickerAsset& asset = written.stickers[i];
    EXPECT_EQ(asset.name, "Image " + std::to_string(i + 1));
    EXPECT_EQ(asset.isPlaceholder, true);
    EXPECT_EQ(asset.cropRasterToCutLine, true);
    EXPECT_EQ(asset.imageFileExtension, "png");
    EXPECT_EQ(asset.originalFileName, "placeholder.png");
    EXPECT_EQ(asset.sourceFileName, "placeholder.png");
    EXPECT_FALSE(asset.sourceFileHash);
    EXPECT_EQ(asset.imageData, testing::pngOfSize(4, 4, Qt::gray));
    EXPECT_EQ(asset.thumbnailData, asset.imageData);
    newIDs.insert(asset.id);
  }
  EXPECT_FALSE(newIDs.contains(first.id) || newIDs.contains(second.id) ||
               newIDs.contains(unreadable.id));
  // The cut lines come over unchanged; it is the image, the names and the identifier that are
  // replaced.
  EXPECT_EQ(written.stickers[0].cutLayers, first.cutLayers);
  ASSERT_EQ(written.placements.size(), 5u);
  // Placements 0, 2 and 4 all show the second sticker: one placeholder, "Image 2".
  for (std::size_t i : {0u, 2u, 4u})
    EXPECT_EQ(written.placements[i].stickerID, written.stickers[1].id);
  EXPECT_EQ(written.placements[1].stickerID, written.stickers[0].id);
  EXPECT_EQ(written.placements[3].stickerID, written.stickers[2].id);

  // The next template starts where the last one went.
  dialogs.saveAnswers.push_back(std::nullopt);
  // No answer stands for a cancelled panel, so nothing is saved. The panel is recorded all the
  // same, and its suggestion now follows the last template instead of `Layout.glimra`.
  EXPECT_FALSE(state->saveAsTemplate());
  EXPECT_EQ(dialogs.savePanels.at(1).suggestedName, "Cards.glimtpl");
  EXPECT_EQ(dialogs.savePanels.at(1).directory, folder.path());
}

TEST_F(DocumentFixture, TemplateWithoutPlaceholderIsNotWritten) {
  layOut({makeSticker("heart"), makeSticker("star")}, {0, 1});
  // A renderer that gives no image makes the whole template fail: one alert, no file left behind,
  // and no template source remembered.
  state->templatePlaceholderRenderer = [](double, double, double) {
    return std::optional<QByteArray>();
  };
  dialogs.alertAnswers.push_back({});
  EXPECT_FALSE(state->writeTemplate(path("t.glimtpl")));
  EXPECT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_FALSE(QFileInfo::exists(path("t.glimtpl")));
  EXPECT_FALSE(state->templateSourceURL);

  // An unset renderer must end the same way as one that fails; calling an empty `std::function`
  // would throw.
  state->templatePlaceholderRenderer = nullptr;
  dialogs.alertAnswers.push_back({});
  EXPECT_FALSE(state->writeTemplate(path("t.glimtpl")));
  EXPECT_FALSE(QFileInfo::exists(path("t.glimtpl")));
}

TEST_F(DocumentFixture, EmptyLayoutMakesAnEmptyTemplate) {
  state->setDocumentModified(true);
  ASSERT_TRUE(state->writeTemplate(path("empty.glimtpl")));
  const SessionDocument written = SessionDocument::read(path("empty.glimtpl"));
  EXPECT_TRUE(written.stickers.empty());
  // A preview is drawn even for an empty sheet.
  EXPECT_FALSE(written.previewPNGData.isEmpty());
  // Writing a template does not count as saving the document, so unsaved changes stay marked.
  EXPECT_TRUE(state->documentModified());
  EXPECT_EQ(state->defaultTemplateFileName(), "empty.glimtpl");
}

TEST_F(DocumentFixture, TemplateOpensAsANewLockedSessionEachTime) {
  const Sticker heart = makeSticker("heart");
  const Sticker star = makeSticker("star");
  layOut({heart, star}, {0, 1, 0});
  ASSERT_TRUE(state->writeTemplate(path("t.glimtpl")));

  // Starts with the layout the template came from, so the final count also shows that neither
  // opened session took over its identifier.
  std::set<Uuid> documentIDs{state->documentID};
  std::set<Uuid> stickerIDs;
  for (int open = 0; open < 2; ++open) {
    const auto opened = makeState();
    ASSERT_TRUE(opened->openDocument(path("t.glimtpl"), nullptr));
    EXPECT_TRUE(opened->isTemplateSession());
    EXPECT_TRUE(opened->layoutLocked());
    // The session has no file of its own yet; the template's path is kept apart, in
    // `templateSourceURL`.
    EXPECT_FALSE(opened->documentURL());
    EXPECT_FALSE(opened->lastSaved());
    EXPECT_FALSE(opened->documentModified());
    EXPECT_EQ(opened->templateSourceURL, path("t.glimtpl"));
    documentIDs.insert(opened->documentID);

    ASSERT_EQ(opened->library().size(), 1u);
    const auto& stickers = opened->library().front().stickers;
    ASSERT_EQ(stickers.size(), 2u);
    EXPECT_EQ(stickers[0].name, "Image 1");
    EXPECT_EQ(stickers[1].name, "Image 2");
    EXPECT_TRUE(stickers[0].isPlaceholder);
    for (const auto& sticker : stickers) stickerIDs.insert(sticker.id);
    const auto& placements = opened->placements();
    ASSERT_EQ(placements.size(), 3u);
    // The placements keep the pattern 0, 1, 0 that was laid out, now pointing at the identifiers
    // given on opening.
    EXPECT_EQ(placements[0].stickerID, stickers[0].id);
    EXPECT_EQ(placements[1].stickerID, stickers[1].id);
    EXPECT_EQ(placements[2].stickerID, stickers[0].id);
    // Only the latest document keeps its assets folder.
    EXPECT_EQ(assetFolders(), QStringList{QString::fromStdString(opened->documentID.text())});
  }
  // The original and two openings make three documents. Two stickers in each opening make four
  // identifiers, so none is reused from one opening to the next.
  EXPECT_EQ(documentIDs.size(), 3u);
  EXPECT_EQ(stickerIDs.size(), 4u);
}

// A library may list one sticker in two groups; the template still pairs every placement with
// exactly one placeholder.
TEST_F(DocumentFixture, StickerListedTwiceBecomesOnePlaceholder) {
  const Sticker heart = makeSticker("heart");
  layOut({heart}, {0, 0});
  // The copy in the second group keeps the identifier of `heart`, so the library lists one sticker
  // twice.
  state->updateLibrary([&heart](std::vector<StickerGroup>& library) {
    library.push_back(StickerGroup{Uuid::random(), "Again", StickerGroup::Kind::local, {heart}});
  });
  ASSERT_TRUE(state->writeTemplate(path("t.glimtpl")));
  const SessionDocument written = SessionDocument::read(path("t.glimtpl"));
  ASSERT_EQ(written.stickers.size(), 1u);
  EXPECT_EQ(written.placements[0].stickerID, written.stickers[0].id);
  // The placeholder is also drawn just once, not once for each listing.
  EXPECT_EQ(placeholderSizes.size(), 1u);
}

}  // namespace
}  // namespace glimra
