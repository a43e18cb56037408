/*
 * Checks how the images stored in a layout become files on disk and stickers in the library. Some
 * tests call writeDocumentAssets directly and look at the stickers it returns; others save with
 * one AppState and open the layout, often in a second one whose library starts empty, so the
 * images must come from the layout. Opening writes into a folder named by the document ID, prunes
 * what the layout does not use and puts a "Document Assets" group at the front of the library. The
 * last tests work on that group without a file. Picture checks compare bytes, since a path can
 * stay the same while its content changes.
 */
#include <QFile>
#include <QFileInfo>

#include "document_fixture.h"
#include "model/session_document.h"
#include "platform/file_io.h"
#include "platform/sha256.h"
#include "state/document_assets.h"

namespace glimra {
namespace {

using testing::DocumentFixture;

// Gives the asset both image and thumbnail bytes, so two files are written for it unless a test
// resets one. The two names stay optional because a missing extension and an empty one are
// separate cases.
SessionStickerAsset assetWith(std::optional<std::string> extension,
                              std::optional<std::string> original) {
  SessionStickerAsset asset;
  asset.id = Uuid::random();
  asset.name = "a";
  asset.imageFileExtension = std::move(extension);
  asset.originalFileName = std::move(original);
  asset.imageData = QByteArray("image");
  asset.thumbnailData = QByteArray("thumb");
  return asset;
}

// The image file of the open document's first sticker.
QString openedImagePath(const AppState& opened) {
  // Needs a library with a sticker that has an image file: nothing is checked before the
  // dereferences. It finds the document's sticker because the document's group comes first.
  return QString::fromStdString(*opened.library().front().stickers.front().fileURL);
}

// Changes where the sticker's image is read from and leaves its identifier alone, so placements
// still refer to it and the next save stores the new picture. An identifier the library lacks
// changes nothing.
void pointAt(AppState& state, const Uuid& stickerID, const QString& image) {
  state.updateLibrary([&](std::vector<StickerGroup>& library) {
    for (StickerGroup& group : library) {
      for (Sticker& sticker : group.stickers) {
        if (sticker.id == stickerID) sticker.fileURL = image.toStdString();
      }
    }
  });
}

// A missing path gives an empty name, so a comparison fails with a message instead of
// dereferencing an empty optional.
QString fileName(const std::optional<std::string>& path) {
  return path ? QFileInfo(QString::fromStdString(*path)).fileName() : QString();
}

// The extension comes from the asset's own field, then from the original file name, then falls
// back to png. An empty field counts as missing: "" with "photo.jpeg" gives jpeg. Text that could
// lead out of the folder is refused: in "a./../b" the part after the last dot is "/b", which holds
// a slash, so png is used.
TEST_F(DocumentFixture, AssetFilesAreNamedByIdentifierAndSafeExtension) {
  const struct {
    std::optional<std::string> extension;
    std::optional<std::string> original;
    QString written;
  } cases[] = {
      {"jpg", "x.png", "jpg"},
      {std::nullopt, "photo.jpeg", "jpeg"},
      {"", "photo.jpeg", "jpeg"},
      {std::nullopt, "noextension", "png"},
      {std::nullopt, std::nullopt, "png"},
      {"../../../escape", std::nullopt, "png"},
      {std::nullopt, "a./../b", "png"},
  };
  SessionDocument document;
  document.documentID = Uuid::random();
  for (const auto& c : cases) document.stickers.push_back(assetWith(c.extension, c.original));
  const auto stickers = writeDocumentAssets(document, document.documentID);
  // The loop below pairs results with cases by index, so there must be one sticker per asset, in
  // the document's order.
  ASSERT_EQ(stickers.size(), std::size(cases));
  const QString folder = documentAssetsDirectory(document.documentID);
  for (std::size_t i = 0; i < stickers.size(); ++i) {
    const QString stem = QString::fromStdString(document.stickers[i].id.text());
    EXPECT_EQ(fileName(stickers[i].fileURL), stem + "." + cases[i].written);
    EXPECT_EQ(fileName(stickers[i].thumbnailURL), stem + "-thumb." + cases[i].written);
    // The file name alone would not show a file written outside the document's folder, so the
    // directory is compared as well.
    EXPECT_EQ(QFileInfo(QString::fromStdString(*stickers[i].fileURL)).absolutePath(), folder);
  }
}

TEST_F(DocumentFixture, AssetStickersFollowTheDocumentsValues) {
  SessionStickerAsset sized = assetWith("png", std::nullopt);
  // A size needs both sides: 0 by 50 gives the sticker no preferred size, while 30 by 50 on the
  // second asset gives Size{30, 50}.
  sized.preferredPlacementWidth = 0;
  sized.preferredPlacementHeight = 50;
  sized.sourceFileName = "original.heic";
  // The outline is asked for here with a rectangle as the single cut layer. It belongs to an image
  // trace layer, so with none present the flag is cleared on both the layer and the sticker.
  sized.mergeSingleOutline = true;
  sized.mergedOutlinePath = CutPath::unitRectangle();
  StickerCutLayer rectangle;
  rectangle.kind = StickerCutLayer::Kind::rectangle;
  sized.cutLayers = std::vector{rectangle};

  SessionStickerAsset traced = assetWith("png", std::nullopt);
  // Without image bytes the sticker has no image path, yet its thumbnail is still written and its
  // other values still carried over.
  traced.imageData.reset();
  traced.preferredPlacementWidth = 30;
  traced.preferredPlacementHeight = 50;
  traced.mergeSingleOutline = true;
  traced.mergedOutlinePath = CutPath::unitRectangle();
  traced.cropRasterToCutLine = true;
  traced.isPlaceholder = true;
  StickerCutLayer trace;
  trace.kind = StickerCutLayer::Kind::imageTrace;
  traced.cutLayers = std::vector{rectangle, trace};

  SessionDocument document;
  document.documentID = Uuid::random();
  document.stickers = {sized, traced};
  const auto stickers = writeDocumentAssets(document, document.documentID);
  ASSERT_EQ(stickers.size(), 2u);
  EXPECT_FALSE(stickers[0].preferredPlacementSize);
  EXPECT_EQ(stickers[0].sourceFileName, "original.heic");
  EXPECT_FALSE(stickers[0].cutLayers[0].mergeSingleOutline)
      << "no traced layer: the outline is dropped";
  EXPECT_FALSE(stickers[0].mergeSingleOutline);

  EXPECT_FALSE(stickers[1].fileURL);
  EXPECT_TRUE(stickers[1].thumbnailURL);
  EXPECT_FALSE(stickers[1].sourceFileName);
  EXPECT_EQ(stickers[1].preferredPlacementSize, (Size{30, 50}));
  // The document keeps the merged outline on the asset; the sticker carries it on its trace layer,
  // which is second here.
  EXPECT_TRUE(stickers[1].cutLayers[1].mergeSingleOutline);
  EXPECT_EQ(stickers[1].cutLayers[1].mergedOutlinePath, CutPath::unitRectangle());
  EXPECT_TRUE(stickers[1].cropRasterToCutLine);
  EXPECT_TRUE(stickers[1].isPlaceholder);
}

TEST_F(DocumentFixture, ReopeningKeepsAssetFilesAndPrunesTheRest) {
  const Sticker heart = makeSticker("heart");
  layOut({heart}, {0});
  ASSERT_TRUE(state->writeDocument(path("a.glimra")));
  ASSERT_TRUE(state->writeDocument(path("b.glimra")));  // another layout, same document ID

  // A new state has no heart in its library, so the sticker and its files must be made from the
  // layout.
  const auto opened = makeState();
  ASSERT_TRUE(opened->openDocument(path("a.glimra"), nullptr));
  const QString folder = documentAssetsDirectory(opened->documentID);
  const QString image = openedImagePath(*opened);
  const QByteArray original = readFile(image);
  ASSERT_TRUE(opened->openDocument(path("b.glimra"), nullptr));
  EXPECT_EQ(openedImagePath(*opened), image) << "a file holding the same bytes is reused";

  // The name still fits the asset but the bytes do not, so reuse has to be decided by content.
  writeFileAtomically(image, "changed on disk");
  writeFileAtomically(folder + "/stale.png", "left over");
  // Sets up a folder for a document that is not open; the next opening is expected to remove it
  // along with the stale file.
  const QString other = assetsRoot() + "/" + QString::fromStdString(Uuid::random().text());
  writeFileAtomically(other + "/x.png", "another document");
  writeFileAtomically(assetsRoot() + "/loose-file", "x");

  ASSERT_TRUE(opened->openDocument(path("a.glimra"), nullptr));
  EXPECT_EQ(readFile(openedImagePath(*opened)), original) << "one holding other bytes is not";
  EXPECT_FALSE(QFileInfo::exists(folder + "/stale.png"));
  EXPECT_EQ(assetFolders(), QStringList{QString::fromStdString(opened->documentID.text())});
  ASSERT_EQ(opened->library().size(), 1u) << "the group is replaced, not added again";
  EXPECT_EQ(opened->library().front().stickers.size(), 1u);
}

TEST_F(DocumentFixture, ReopeningBringsBackTheImagesTheLayoutSaved) {
  Sticker heart = makeSticker("heart");
  // Read before the layout is opened anywhere, so it is a reference independent of the files that
  // opening writes.
  const QByteArray first = readFile(QString::fromStdString(*heart.fileURL));
  layOut({heart}, {0});
  ASSERT_TRUE(state->writeDocument(path("a.glimra")));
  // Saved as a second layout, which keeps the document ID, with another picture.
  const QString edited = writeImage("edited.png", 30, 30);
  // The identifier is the same in both layouts while the picture differs, so both want the same
  // file name in the same folder.
  pointAt(*state, heart.id, edited);
  ASSERT_TRUE(state->writeDocument(path("b.glimra")));

  const auto opened = makeState();
  ASSERT_TRUE(opened->openDocument(path("b.glimra"), nullptr));
  EXPECT_EQ(readFile(openedImagePath(*opened)), readFile(edited));
  ASSERT_TRUE(opened->openDocument(path("a.glimra"), nullptr));
  EXPECT_EQ(readFile(openedImagePath(*opened)), first) << "not the other layout's picture";

  // The image replaced by a new file while open (as Fill Background does), saved, reopened.
  const QString filled = writeImage("filled.png", 50, 10);
  // This works because the opened sticker kept heart's identifier. The new picture lies outside
  // the assets folder, and saving has to read it from there before the reopening writes it back
  // in.
  pointAt(*opened, heart.id, filled);
  ASSERT_TRUE(opened->writeDocument(path("a.glimra")));
  ASSERT_TRUE(opened->openDocument(path("a.glimra"), nullptr));
  EXPECT_EQ(readFile(openedImagePath(*opened)), readFile(filled));
  EXPECT_EQ(QDir(documentAssetsDirectory(opened->documentID)).entryList(QDir::Files).size(), 2)
      << "only the image and its thumbnail are left";
}

TEST_F(DocumentFixture, DocumentWithoutStickersMakesNoGroupOrFolder) {
  ASSERT_TRUE(state->writeDocument(path("empty.glimra")));
  const auto opened = makeState();
  ASSERT_TRUE(opened->openDocument(path("empty.glimra"), nullptr));
  EXPECT_TRUE(opened->library().empty());
  EXPECT_TRUE(assetFolders().isEmpty());
}

// Opening a layout never changes the user's own library entries. A sticker the library shows
// as the layout does is the layout's; one changed since the layout was saved stays changed,
// and the layout gets a copy of its own that shows it as saved, without the document counting
// as modified.
TEST_F(DocumentFixture, DocumentStickersUseTheLibrarysEntriesOrACopyOfTheirOwn) {
  // Takes the sticker by value and returns it with the digest of its image file filled in.
  const auto fingerprinted = [](Sticker sticker) {
    sticker.sourceFileHash = sha256Hex(readFile(QString::fromStdString(*sticker.fileURL)));
    return sticker;
  };
  const Sticker heart = fingerprinted(makeSticker("heart"));
  const Sticker star = fingerprinted(makeSticker("star"));
  // The second list gives a sticker index per placement: the first placement shows heart, the
  // second star.
  layOut({heart, star}, {0, 1});
  ASSERT_TRUE(state->writeDocument(path("a.glimra")));
  state->updateSticker(star.id, [](Sticker& sticker) { sticker.name = "star, renamed"; });
  // Copied after the rename, so the later comparison also proves that opening did not undo it.
  const std::vector<StickerGroup> library = state->library().groups();
  state->setSelectedLibraryStickerID(star.id);

  ASSERT_TRUE(state->openDocument(path("a.glimra"), nullptr));
  ASSERT_EQ(state->library().size(), 2u);
  EXPECT_EQ(state->library()[1], library[0]) << "the user's group is as it was";
  ASSERT_EQ(state->library()[0].name, "Document Assets");
  ASSERT_EQ(state->library()[0].stickers.size(), 1u) << "only the changed sticker is copied";
  // Refers into the library, so it holds only while the library stays unchanged; the checks below
  // just read.
  const Sticker& copy = state->library()[0].stickers.front();
  EXPECT_NE(copy.id, star.id);
  EXPECT_EQ(copy.name, "star");
  EXPECT_EQ(copy.cutLayers, star.cutLayers);
  EXPECT_EQ(readFile(QString::fromStdString(*copy.fileURL)),
            readFile(QString::fromStdString(*star.fileURL)));
  ASSERT_EQ(state->placements().size(), 2u);
  // Heart's placement still points at the user's entry, while star's was redirected to the copy.
  // That redirection is part of opening and must not leave the document modified.
  EXPECT_EQ(state->placements()[0].stickerID, heart.id);
  EXPECT_EQ(state->placements()[1].stickerID, copy.id);
  EXPECT_FALSE(state->documentModified());
  EXPECT_FALSE(state->selectedLibraryStickerID()) << "opening clears the library selection";
}

TEST_F(DocumentFixture, RemovingTheGroupKeepsOtherGroupsAndTheirSelection) {
  const Sticker heart = makeSticker("heart");
  const Sticker asset = makeSticker("asset");
  layOut({heart}, {0});
  state->updateLibrary([](std::vector<StickerGroup>& library) {
    // Has the name of the document's group but another kind, so a removal that went by name alone
    // would take it too.
    library.push_back(
        StickerGroup{Uuid::random(), "Document Assets", StickerGroup::Kind::iCloud, {}});
  });
  state->installDocumentAssetsGroup({asset});
  // The laid-out group, the cloud group and the installed one: the cloud group was not taken over
  // in spite of its name.
  ASSERT_EQ(state->library().size(), 3u);
  EXPECT_TRUE(state->isDocumentAssetSticker(asset.id));
  EXPECT_FALSE(state->isDocumentAssetSticker(heart.id));

  state->setSelectedLibraryStickerID(heart.id);
  state->removeDocumentAssetsGroup();
  EXPECT_EQ(state->selectedLibraryStickerID(), heart.id);
  ASSERT_EQ(state->library().size(), 2u) << "a cloud group of that name is an ordinary group";

  state->installDocumentAssetsGroup({asset});
  // The selected sticker goes away with its group, so the selection has to be cleared or it would
  // name a sticker that no longer exists.
  state->setSelectedLibraryStickerID(asset.id);
  state->removeDocumentAssetsGroup();
  EXPECT_FALSE(state->selectedLibraryStickerID());
}

TEST_F(DocumentFixture, PlacementGetsADocumentAssetStickerOfItsOwn) {
  Sticker heart = makeSticker("heart");
  // With no source name of its own, the copy must take one from the image file, giving "heart.png"
  // below.
  heart.sourceFileName.reset();
  layOut({heart}, {0, 0});
  state->setDocumentModified(false);
  const Uuid placementID = state->placements()[0].id;
  // Starts a path edit on the placement about to get its own sticker. The edit must move to the
  // copy, or it would go on changing the shared heart.
  state->editSession().setPathEditStickerID(heart.id);
  state->editSession().setPathEditPlacementID(placementID);

  // An unknown placement gives no identifier and must return before anything is changed, so the
  // document stays unmodified.
  EXPECT_FALSE(state->documentAssetStickerID(Uuid::random(), heart));
  EXPECT_FALSE(state->documentModified());

  const auto copyID = state->documentAssetStickerID(placementID, heart);
  ASSERT_TRUE(copyID);
  EXPECT_NE(*copyID, heart.id);
  EXPECT_TRUE(state->documentModified());
  EXPECT_EQ(state->placements()[0].stickerID, *copyID);
  EXPECT_EQ(state->placements()[1].stickerID, heart.id) << "the other placement keeps its sticker";
  EXPECT_EQ(state->editSession().pathEditStickerID(), *copyID);
  const Sticker* copy = state->sticker(*copyID);
  ASSERT_TRUE(copy);
  // The copy shares heart's image file instead of duplicating it, and takes its preferred size
  // from the placement as laid out.
  EXPECT_EQ(copy->fileURL, heart.fileURL);
  EXPECT_EQ(copy->preferredPlacementSize, state->placements()[0].size);
  EXPECT_EQ(copy->sourceFileName, "heart.png");
  EXPECT_EQ(state->library().front().name, "Document Assets");

  state->setDocumentModified(false);
  // Asking again with a sticker that is already a document asset returns the same identifier: no
  // second copy, and no change that would mark the document modified.
  EXPECT_EQ(state->documentAssetStickerID(placementID, *copy), *copyID);
  EXPECT_FALSE(state->documentModified());
  EXPECT_EQ(state->library().front().stickers.size(), 1u);
}

}  // namespace
}  // namespace glimra
