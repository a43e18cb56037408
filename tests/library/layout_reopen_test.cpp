// The everyday road with real files: import, place, save a layout, make a new one, open it
// again, open another, quit and start again. Nothing the user made may lose its image.
#include "library_manager_fixture.h"
#include "model/sticker_packages_folder.h"
#include "platform/json_file.h"
#include "platform/undo_manager.h"
#include "support/event_wait.h"

#include <QTest>
#include <functional>

namespace glimra::testing {
namespace {

struct ReopenFixture : LibraryFixture {
  UndoManager undo;

  ReopenFixture() { givePreviews(); }

  void givePreviews() {
    state->sheetPreviewRenderer = [](const AppState&, int) {
      return [] { return std::optional<QByteArray>(QByteArray("preview")); };
    };
  }

  void importTwoImages() {
    writeImage(input("cat.png"), discOnTransparent(80, 60), "png");
    writeImage(input("dog.jpg"), blobOnWhite(90, 70), "jpeg");
    finish(manager->importFiles({input("cat.png"), input("dog.jpg")}, std::nullopt, *state));
    ASSERT_EQ(stickerNames(0), (std::vector<std::string>{"cat", "dog"}));
  }

  // A layout of one placement of `sticker`, saved under `name` and left open.
  QString saveLayoutOf(const std::string& sticker, const QString& name) {
    state->resetToNewDocument(&undo);
    state->addSticker(stickerNamed(sticker).id, Point{100, 100}, Size{40, 30}, &undo);
    const QString path = input(name);
    EXPECT_TRUE(state->writeDocument(path));
    return path;
  }

  void expectEveryImageOnDisk(const char* when) {
    SCOPED_TRACE(when);
    state->library().forEachSticker([](const Sticker& sticker) {
      ASSERT_TRUE(sticker.fileURL) << sticker.name;
      EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(*sticker.fileURL))) << sticker.name;
      if (sticker.thumbnailURL) {
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(*sticker.thumbnailURL)))
            << sticker.name << "'s thumbnail";
      }
    });
  }

  // As a quit does: the automatic library is written, and must carry every image.
  void quitAndStartAgain() { quitAndStartAgainKeeping(2); }
  void quitAndStartAgainKeeping(std::size_t savedStickers) {
    manager->saveAutoLibrary(*state);
    const json::Value file = readJsonFile(LibraryManager::autoLibraryURL());
    std::size_t stickers = 0;
    for (const json::Value& group : file["groups"]) {
      for (const json::Value& sticker : group["stickers"]) {
        ++stickers;
        EXPECT_TRUE(sticker.contains("imageData") &&
                    !sticker["imageData"].get<std::string>().empty())
            << sticker["name"].get<std::string>() << " was saved without its image";
      }
    }
    EXPECT_EQ(stickers, savedStickers);
    restart();
    givePreviews();
    clearStickerPackagesDirectory();  // as every launch does
    finish(manager->loadOnLaunch());
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return !manager->isWritingLaunchImages(); }, kEventWaitCapMs));
  }
};

TEST_F(ReopenFixture, LibraryImagesOutliveEveryOpenedAndNewLayout) {
  importTwoImages();
  const auto catFile = stickerNamed("cat").fileURL;
  const QByteArray catImage = fileBytes(QString::fromStdString(*catFile));
  const QString party = saveLayoutOf("cat", "Party.glimra");
  const QString picnic = saveLayoutOf("dog", "Picnic.glimra");

  state->resetToNewDocument(&undo);
  ASSERT_TRUE(state->openDocument(party, &undo));
  expectEveryImageOnDisk("Party open");
  EXPECT_EQ(stickerNamed("cat").fileURL, catFile) << "the same image: the entry keeps its file";
  state->resetToNewDocument(&undo);
  expectEveryImageOnDisk("after New");
  ASSERT_TRUE(state->openDocument(picnic, &undo));
  expectEveryImageOnDisk("Picnic open");
  quitAndStartAgain();
  expectEveryImageOnDisk("after a restart");
  EXPECT_EQ(fileBytes(QString::fromStdString(*stickerNamed("cat").fileURL)), catImage);

  // The road of every day: a restart, Open Recent, New.
  ASSERT_TRUE(state->openDocument(party, &undo));
  state->resetToNewDocument(&undo);
  expectEveryImageOnDisk("after Open Recent and New");
  quitAndStartAgain();
  expectEveryImageOnDisk("after a second restart");
}

// A sticker moved out of the document's group into one of the user's keeps its image, also
// when the layout, saved without it since, is opened again and its folder tidied.
TEST_F(ReopenFixture, StickerMovedOutOfTheDocumentsGroupKeepsItsImage) {
  importTwoImages();
  const QString party = saveLayoutOf("cat", "Party.glimra");
  manager->removeSticker(stickerNamed("cat").id);
  state->resetToNewDocument(&undo);
  ASSERT_TRUE(state->openDocument(party, &undo));
  ASSERT_EQ(groupNames().front(), "Document Assets");
  manager->moveSticker(stickerNamed("cat").id, state->library()[1].id);

  state->resetToNewDocument(&undo);
  expectEveryImageOnDisk("after New");
  ASSERT_TRUE(state->openDocument(party, &undo));
  state->setPlacements({});
  state->addSticker(stickerNamed("dog").id, Point{100, 100}, Size{40, 30}, &undo);
  ASSERT_TRUE(state->writeDocument(party));
  state->resetToNewDocument(&undo);
  ASSERT_TRUE(state->openDocument(party, &undo));
  expectEveryImageOnDisk("the layout opened again without it");
  state->resetToNewDocument(&undo);
  expectEveryImageOnDisk("after another New");
  quitAndStartAgain();
  expectEveryImageOnDisk("after a restart");
}

// An image edit of a placed sticker is a change of the layout: New asks, and what "Save"
// wrote opens again with the edited image.
TEST_F(ReopenFixture, ImageEditOfAnOpenedLayoutAsksAndIsSaved) {
  for (const char* edit : {"Remove Background", "Fill Background"}) {
    SCOPED_TRACE(edit);
    finish(manager->clearLibraryAndStorage());
    writeImage(input("card.png"), blobOnWhite(120, 100), "png");
    finish(manager->importFiles({input("card.png")}, std::nullopt, *state));
    const QString path = saveLayoutOf("card", "Card.glimra");
    state->resetToNewDocument(&undo);
    ASSERT_TRUE(state->openDocument(path, &undo));
    const Uuid card = state->placements().front().stickerID;
    const auto before = state->sticker(card)->sourceFileHash;

    if (edit == std::string("Remove Background")) {
      finish(manager->removeBackground(card, &undo));
    } else {
      finish(manager->fillBackground(card, Qt::yellow, std::nullopt, &undo));
    }
    const auto edited = state->sticker(card)->sourceFileHash;
    ASSERT_NE(edited, before) << "the edit failed";
    EXPECT_TRUE(state->documentModified());

    dialogs.alerts.clear();
    dialogs.alertAnswers.push_back({0});  // Save
    state->newDocument(&undo);
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].message, QString::fromUtf8("Save changes to \u201cCard\u201d?"));
    EXPECT_TRUE(state->placements().empty());

    ASSERT_TRUE(state->openDocument(path, &undo));
    const Sticker* reopened = state->sticker(state->placements().front().stickerID);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->sourceFileHash, edited);
    EXPECT_EQ(LibraryManager::fileSHA256Hex(QString::fromStdString(*reopened->fileURL)), edited);

    undo.removeAllActions();
    state->resetToNewDocument(&undo);
  }
}

// What a placed sticker shows: its name, its image and its cut.
struct Look {
  std::string name;
  QByteArray image;
  std::vector<StickerCutLayer> cutLayers;

  static Look of(const Sticker& sticker) {
    return Look{sticker.name, fileBytes(QString::fromStdString(sticker.fileURL.value_or(""))),
                sticker.cutLayers};
  }
  friend bool operator==(const Look&, const Look&) = default;
};

// The user changes a library sticker after saving a layout that shows it. Opening the layout
// leaves the library entry as the user made it, through New and a restart, and the layout
// shows the sticker as it was saved, with a copy of its own.
TEST_F(ReopenFixture, OpeningALayoutNeverUndoesTheUsersLibraryEdits) {
  struct Case {
    const char* edit;
    std::function<void(ReopenFixture&, const Uuid&)> apply;
  };
  const std::vector<Case> cases{
      {"Remove Background",
       [](ReopenFixture& f, const Uuid& id) { finish(f.manager->removeBackground(id, &f.undo)); }},
      {"rename",
       [](ReopenFixture& f, const Uuid& id) {
         f.manager->renameSticker(id, QStringLiteral("card, cut out"), &f.undo);
       }},
      {"cut margin",
       [](ReopenFixture& f, const Uuid& id) {
         const Sticker* sticker = f.state->sticker(id);
         ASSERT_FALSE(sticker->cutLayers.empty());
         f.state->setCutLayerMargin(id, sticker->cutLayers.front().id,
                                    sticker->cutLayers.front().cutMarginMM + 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    finish(manager->clearLibraryAndStorage());
    writeImage(input("card.png"), blobOnWhite(120, 100), "png");
    finish(manager->importFiles({input("card.png")}, std::nullopt, *state));
    const Uuid card = stickerNamed("card").id;
    const QString path = saveLayoutOf("card", "F.glimra");
    const Look saved = Look::of(*state->sticker(card));
    state->resetToNewDocument(&undo);

    c.apply(*this, card);
    const Look edited = Look::of(*state->sticker(card));
    ASSERT_NE(edited, saved) << "the edit did nothing";
    const auto expectLibraryKeepsTheEdit = [&](const char* when) {
      SCOPED_TRACE(when);
      std::optional<StickerLocation> at = state->library().locate(card);
      ASSERT_TRUE(at);
      EXPECT_NE(state->library()[at->group].name, "Document Assets");
      EXPECT_EQ(Look::of(state->library().stickerAt(*at)), edited);
    };
    const auto expectLayoutAsSaved = [&](const char* when) {
      SCOPED_TRACE(when);
      ASSERT_EQ(state->placements().size(), 1u);
      const Uuid shown = state->placements().front().stickerID;
      EXPECT_NE(shown, card) << "the layout's version is a copy of its own";
      ASSERT_TRUE(state->sticker(shown));
      EXPECT_TRUE(state->isDocumentAssetSticker(shown));
      EXPECT_EQ(Look::of(*state->sticker(shown)), saved);
      EXPECT_FALSE(state->documentModified());
    };

    ASSERT_TRUE(state->openDocument(path, &undo));
    expectLibraryKeepsTheEdit("F open");
    expectLayoutAsSaved("F open");
    state->resetToNewDocument(&undo);
    expectLibraryKeepsTheEdit("after New");
    quitAndStartAgainKeeping(1);
    expectLibraryKeepsTheEdit("after a restart");
    ASSERT_TRUE(state->openDocument(path, &undo));
    expectLayoutAsSaved("F open after a restart");
    expectLibraryKeepsTheEdit("F open after a restart");
    expectEveryImageOnDisk("F open after a restart");
    undo.removeAllActions();
    state->resetToNewDocument(&undo);
  }
}

// A layout whose stickers are as the library has them uses the library's entries: nothing is
// copied, the stickers are shown once, and no empty "Document Assets" group stands before them.
TEST_F(ReopenFixture, ALayoutOfUnchangedStickersUsesTheLibrarysEntries) {
  importTwoImages();
  const std::vector<StickerGroup> library = state->library().groups();
  const QString party = saveLayoutOf("cat", "Party.glimra");
  state->resetToNewDocument(&undo);
  ASSERT_TRUE(state->openDocument(party, &undo));
  EXPECT_EQ(state->placements().front().stickerID, stickerNamed("cat").id);
  EXPECT_EQ(state->library().groups(), library);
}

}  // namespace
}  // namespace glimra::testing
