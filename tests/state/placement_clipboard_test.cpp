/*
 * Covers the way of placements through the system clipboard: copying writes the selected ones as a
 * JSON array under a MIME type of their own, and pasting reads them back into the same document or
 * another. Pasted placements get new IDs and an offset; their sticker is found by ID, else by
 * image file, else re-created in a local group named "Pasted". Bytes that cannot be read as clips
 * leave the document and the undo manager untouched. The clipboard belongs to the whole process,
 * so the fixture empties it before each test.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "state/placement_clip.h"
#include "state_edit_fixture.h"

namespace glimra {
namespace {

struct ClipboardTest : testing::StateEditFixture {
  QClipboard& clipboard = *QGuiApplication::clipboard();

  ClipboardTest() { clipboard.clear(); }

  void putOnClipboard(const QByteArray& bytes) {
    auto data = std::make_unique<QMimeData>();
    data->setData(PlacementClip::kPlacementsMimeType, bytes);
    // The clipboard takes ownership of the data, hence release().
    clipboard.setMimeData(data.release());
  }

  QByteArray clipboardBytes() const {
    const QMimeData* data = clipboard.mimeData();
    return data ? data->data(PlacementClip::kPlacementsMimeType) : QByteArray();
  }

  // A document whose library is empty.
  std::unique_ptr<AppState> emptyDocument() {
    // The document is given pointers to the fixture's settings and known printers, so it must be
    // gone before the fixture is.
    return std::make_unique<AppState>(AppState::Services{nullptr, &defaults, &knownPrinters});
  }
};

TEST_F(ClipboardTest, CopyThenPasteInTheSameDocumentOffsetsNewPlacements) {
  state->updatePlacements([&](auto& placements) {
    // Values unlike the defaults, so that the checks below can tell what is carried over
    // (rotation, quantity, visibility, peel tab) from what starts anew (raster scale and offset).
    placements[1].rotation = 0.5;
    placements[1].quantity = 4;
    placements[1].visible = false;
    placements[1].rasterScale = 3;
    placements[1].rasterOffsetY = 0.2;
    placements[1].peelTab = PeelTab{true, 3, 1};
  });
  state->setDocumentModified(false);
  const Placement copied = placement(p2);
  const auto library = state->library();
  state->copySelectedPlacements();
  EXPECT_FALSE(clipboard.mimeData()->hasText()) << "the placements are the only content";
  EXPECT_FALSE(state->documentModified());

  // The offset is 12 in both directions from the copied (200, 200), so both rounds give 212; an
  // offset from the last paste would give 224 in the second.
  for (int round = 0; round < 2; ++round) {
    state->pastePlacements(&undo);
    const Placement& pasted = state->placements().back();
    EXPECT_NE(pasted.id, copied.id);
    EXPECT_EQ(pasted.stickerID, stickerID);
    EXPECT_EQ(pasted.position, (Point{212, 212})) << "offset from the copy, not the last paste";
    EXPECT_EQ(pasted.size, copied.size);
    EXPECT_EQ(pasted.rotation, 0.5);
    EXPECT_EQ(pasted.quantity, 4);
    EXPECT_FALSE(pasted.visible);
    EXPECT_EQ(pasted.peelTab, copied.peelTab);
    EXPECT_EQ(pasted.rasterScale, 1);
    EXPECT_EQ(pasted.rasterOffsetY, 0);
    EXPECT_EQ(state->selection(), std::set<Uuid>{pasted.id});
    EXPECT_EQ(state->library(), library);
    EXPECT_EQ(undo.undoActionName(), "Paste");
    // Closes the undo group, so that the single undo below takes back one paste: 5 placements
    // become 4.
    testing::StateEditScene::endEvent();
  }
  EXPECT_EQ(state->placements().size(), 5u);
  const auto pastedTwice = state->placements();
  undo.undo();
  EXPECT_EQ(state->placements().size(), 4u);
  EXPECT_EQ(state->selection().size(), 1u);
  undo.redo();
  EXPECT_EQ(state->placements(), pastedTwice);
}

TEST_F(ClipboardTest, PastingIntoAnotherLibraryRecreatesStickersInOnePastedGroup) {
  state->setSelection({p1, p2});
  state->copySelectedPlacements();

  const auto other = emptyDocument();
  StickerGroup shared;  // an iCloud group named "Pasted" is not the one
  shared.id = Uuid::random();
  shared.name = "Pasted";
  shared.kind = StickerGroup::Kind::iCloud;
  other->setLibrary({shared});
  other->pastePlacements(&undo);
  // The iCloud group matches by name only, so a local one is made in front of it.
  ASSERT_EQ(other->library().size(), 2u);
  const StickerGroup& pastedGroup = other->library().front();
  EXPECT_EQ(pastedGroup.name, "Pasted");
  EXPECT_EQ(pastedGroup.kind, StickerGroup::Kind::local);
  ASSERT_EQ(pastedGroup.stickers.size(), 1u) << "two clips of one sticker make one sticker";
  const Sticker& recreated = pastedGroup.stickers.front();
  EXPECT_EQ(recreated.id, stickerID);
  EXPECT_EQ(recreated.name, "Art");
  EXPECT_EQ(recreated.fileURL, imagePath);
  EXPECT_EQ(recreated.sourceFileName, "art.png");
  EXPECT_EQ(recreated.cutLayers, state->sticker(stickerID)->cutLayers);
  EXPECT_EQ(other->placements().size(), 2u);
  EXPECT_TRUE(other->documentModified());

  undo.undo();
  EXPECT_TRUE(other->placements().empty());
  EXPECT_EQ(other->library().size(), 2u) << "the re-created sticker stays";
}

TEST_F(ClipboardTest, PastedPlacementsStackAsTheCopiedOnesDid) {
  // IDs that sort against the stacking order, bottom to top.
  std::vector<Uuid> ids;
  for (const char* text :
       {"00000000-0000-4000-8000-000000000004", "00000000-0000-4000-8000-000000000003",
        "00000000-0000-4000-8000-000000000002", "00000000-0000-4000-8000-000000000001"}) {
    ids.push_back(*Uuid::parse(text));
  }
  std::vector<Placement> placements;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    placements.push_back(makePlacement(ids[i], {100.0 + 50 * double(i), 100}));
  }
  state->setPlacements(placements);
  // The selection is a set ordered by ID: pasting in its order would give 262, 162, 112.
  state->setSelection({ids[0], ids[1], ids[3]});
  state->copySelectedPlacements();
  state->pastePlacements(&undo);

  std::vector<double> pastedX;
  // Pasted placements go on top, so they start behind the four originals.
  for (std::size_t i = ids.size(); i < state->placements().size(); ++i) {
    pastedX.push_back(state->placements()[i].position.x);
  }
  EXPECT_EQ(pastedX, (std::vector<double>{112, 162, 262})) << "bottom first, as on the sheet";
}

TEST_F(ClipboardTest, AStickerWithTheSameImageFileIsReused) {
  state->copySelectedPlacements();
  const auto other = emptyDocument();
  // Another ID than the copied sticker's, so only the image file can match.
  const Uuid localID = Uuid::random();
  StickerGroup group;
  group.id = Uuid::random();
  group.name = "Local";
  group.stickers.push_back(makeSticker(localID, "Same file", imagePath));
  other->setLibrary({group});
  other->pastePlacements(nullptr);
  EXPECT_EQ(other->library(), std::vector<StickerGroup>{group});
  EXPECT_EQ(other->placements().back().stickerID, localID);
}

TEST_F(ClipboardTest, StickerWithoutLayersTravelsWithoutThem) {
  state->updateLibrary([](auto& library) { library[0].stickers[0].cutLayers.clear(); });
  state->copySelectedPlacements();
  // The key is left out and not written as an empty list; the paste must accept a clip lacking it.
  EXPECT_FALSE(clipboardBytes().contains("cutLayers"));
  const auto other = emptyDocument();
  other->pastePlacements(nullptr);
  ASSERT_EQ(other->library().size(), 1u);
  EXPECT_TRUE(other->library()[0].stickers[0].cutLayers.empty());
}

TEST_F(ClipboardTest, CopyingNothingLeavesTheClipboardAlone) {
  putOnClipboard("earlier");
  // Nothing placed has this ID, so there is no clip to write.
  state->setSelection({Uuid::random()});
  state->copySelectedPlacements();
  EXPECT_EQ(clipboardBytes(), "earlier");
  // Now the placement exists, but no sticker in the library has its stickerID.
  state->updatePlacements([](auto& placements) { placements[0].stickerID = Uuid::random(); });
  state->setSelection({p1});
  state->copySelectedPlacements();
  EXPECT_EQ(clipboardBytes(), "earlier");
}

TEST_F(ClipboardTest, UnreadableDataPastesNothing) {
  state->setSelection({p1, p2});
  state->copySelectedPlacements();
  // Three of the cases damage a real copy in a single way, so that the rest of their data is known
  // to be readable.
  const QByteArray good = clipboardBytes();
  const auto stickerText = QByteArray::fromStdString(stickerID.text());
  // The nested case has balanced brackets and so is well-formed JSON; the last one is an empty
  // array that exceeds the size limit by its two brackets.
  const QByteArray cases[] = {
      good.left(good.size() - 1),                                     // truncated array
      "[]",                                                           // empty
      "{}",                                                           // not an array
      QByteArray(good).replace("\"stickerName\"", "\"name\""),        // a required key missing
      QByteArray(good).replace(stickerText, "not-a-uuid"),            // an unreadable value
      QByteArray(300, '[') + QByteArray(300, ']'),                    // nested too deep
      "[" + QByteArray(PlacementClip::kMaximumDataBytes, ' ') + "]",  // too large to read
  };
  // The undo manager is shared by the cases, so an action left by one would show in those after it
  // too.
  for (const auto& bytes : cases) {
    SCOPED_TRACE(bytes.left(60).toStdString());
    const auto other = emptyDocument();
    putOnClipboard(bytes);
    other->pastePlacements(&undo);
    EXPECT_TRUE(other->placements().empty());
    EXPECT_TRUE(other->library().empty());
    EXPECT_FALSE(other->documentModified());
    EXPECT_FALSE(undo.canUndo());
  }
  clipboard.clear();
  state->pastePlacements(&undo);
  EXPECT_FALSE(undo.canUndo()) << "no data of the type";
}

// Any program can write the clipboard: a file path from it is kept only when it names an
// existing regular image file. Else the clip's image is lost: its sticker is not re-created
// without it, and the placement is not pasted.
TEST_F(ClipboardTest, AClipsFileIsUsedOnlyWhenItIsAnImage) {
  // The name promises an image; only a look at the content can tell that it is none.
  QFile text(folder.filePath("notes.png"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not an image");
  text.close();
  const auto fileURL = [](const QString& path) {
    // FullyEncoded keeps special characters in the path percent-encoded, as a URL needs.
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toStdString();
  };
  const struct {
    std::string url;
    bool kept;
  } cases[] = {
      {fileURL(QString::fromStdString(imagePath)), true},
      {fileURL(folder.filePath("missing.png")), false},
      {fileURL(folder.path()), false},  // a folder
      {fileURL(text.fileName()), false},
      {imagePath, false},  // a bare path is no file URL
      {"https://example.com/art.png", false},
      {"file:relative.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // Pasted into an empty library, so the sticker has to be re-created and the URL decides
    // whether it can be.
    json::Ordered clip = PlacementClip{makePlacement(p1, {10, 10}), "Clip", Uuid::random(),
                                       std::nullopt, std::nullopt}
                             .toJson();
    // Set in the JSON itself, so that malformed URLs reach the paste as they stand.
    clip["fileURL"] = c.url;
    putOnClipboard(QByteArray::fromStdString(json::writeCompact(json::Ordered::array({clip}))));
    const auto other = emptyDocument();
    other->pastePlacements(nullptr);
    EXPECT_EQ(other->placements().size(), c.kept ? 1u : 0u);
    if (!c.kept) {
      EXPECT_TRUE(other->library().empty());
      continue;
    }
    ASSERT_EQ(other->library().size(), 1u);
    const Sticker& recreated = other->library()[0].stickers[0];
    EXPECT_EQ(recreated.fileURL, imagePath);
    EXPECT_EQ(recreated.sourceFileName, "art.png");
  }
}

TEST_F(ClipboardTest, StickerDragCarriesTheUpperCaseID) {
  const auto data = stickerDragMimeData(stickerID);
  EXPECT_EQ(data->data(PlacementClip::kStickerIDMimeType),
            QByteArray::fromStdString(stickerID.text()));
  EXPECT_EQ(data->text().toStdString(), stickerID.text());
  EXPECT_EQ(stickerIDFromMimeData(*data), stickerID);

  // The reader goes by the sticker type alone: text with a valid ID gives nothing, and unreadable
  // bytes under the right type give nothing either.
  QMimeData other;
  other.setText(QString::fromStdString(stickerID.text()));
  EXPECT_FALSE(stickerIDFromMimeData(other)) << "plain text alone is not a sticker drag";
  other.setData(PlacementClip::kStickerIDMimeType, "garbage");
  EXPECT_FALSE(stickerIDFromMimeData(other));
}

}  // namespace
}  // namespace glimra
