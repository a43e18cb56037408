#include "library_manager_fixture.h"
#include "platform/json_file.h"

namespace glimra::testing {
namespace {

struct StorageFixture : LibraryFixture {
  void importTwoGroups() {
    writeImage(input("Pets/cat.png"), discOnTransparent(80, 60), "png");
    writeImage(input("Pets/dog.jpg"), blobOnWhite(90, 70), "jpeg");
    writeBytes(input("Pets/Shapes/square.svg"), squareSVG());
    finish(manager->importFolder(input("Pets"), *state));
    ASSERT_EQ(groupNames(), (std::vector<std::string>{"Pets", "Shapes"}));
  }

  // What a reloaded library must still say: names, layers and image bytes per group.
  struct Summary {
    std::string group;
    std::string sticker;
    std::vector<StickerCutLayer> layers;
    QByteArray image;
    friend bool operator==(const Summary&, const Summary&) = default;
  };
  std::vector<Summary> summary() const {
    std::vector<Summary> result;
    const StickerLibrary& library = state->library();
    library.forEachSticker([&](StickerLocation location, const Sticker& sticker) {
      result.push_back({library[location.group].name, sticker.name, sticker.cutLayers,
                        fileBytes(QString::fromStdString(*sticker.fileURL))});
    });
    return result;
  }
};

TEST_F(StorageFixture, LibrarySurvivesARestart) {
  importTwoGroups();
  const auto before = summary();
  manager->saveAutoLibrary(*state);
  ASSERT_TRUE(QFileInfo::exists(LibraryManager::autoLibraryURL()));

  restart();
  manager->setIsDirty(true);
  manager->loadOnLaunch();
  EXPECT_EQ(summary(), before);
  EXPECT_FALSE(manager->isDirty());
  EXPECT_TRUE(dialogs.alerts.empty());
  for (const auto& group : state->library()) EXPECT_EQ(group.kind, StickerGroup::Kind::local);
}

TEST_F(StorageFixture, AutosaveRewritesEveryIntervalAndRemovesAnEmptyLibrary) {
  manager->loadOnLaunch();
  importTwoGroups();
  manager->setIsDirty(true);
  clock.advance(std::chrono::seconds(299));
  EXPECT_FALSE(QFileInfo::exists(LibraryManager::autoLibraryURL()));
  clock.advance(std::chrono::seconds(1));
  EXPECT_TRUE(QFileInfo::exists(LibraryManager::autoLibraryURL()));
  EXPECT_FALSE(manager->isDirty());

  // Only "Document Assets" left: nothing to keep, so the file goes.
  state->setLibrary({StickerGroup{Uuid::random(), "Document Assets", StickerGroup::Kind::local,
                                  state->library().at(0).stickers}});
  clock.advance(std::chrono::seconds(300));
  EXPECT_FALSE(QFileInfo::exists(LibraryManager::autoLibraryURL()));

  manager.reset();
  clock.advance(std::chrono::seconds(600));  // a tick after the manager is gone does nothing
}

TEST_F(StorageFixture, UnreadableLibraryFileIsSetAsideNotOverwritten) {
  const QByteArray damaged = "{\"groups\": [ {\"name\": \"Pets\", \"stickers\": [";  // cut short
  writeBytes(LibraryManager::autoLibraryURL(), damaged);
  dialogs.alertAnswers.push_back({});
  manager->loadOnLaunch();
  ASSERT_EQ(dialogs.alerts.size(), 1u) << "the user is told";
  EXPECT_TRUE(state->library().empty());

  const QStringList kept =
      QDir(LibraryManager::applicationFolder()).entryList({"autolibrary *.glimlib"}, QDir::Files);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(fileBytes(LibraryManager::applicationFolder() + "/" + kept[0]), damaged);
  EXPECT_TRUE(dialogs.alerts[0].message.contains(kept[0]));

  importTwoGroups();
  clock.advance(std::chrono::seconds(300));
  EXPECT_TRUE(QFileInfo::exists(LibraryManager::autoLibraryURL()));
  EXPECT_EQ(fileBytes(LibraryManager::applicationFolder() + "/" + kept[0]), damaged)
      << "the damaged file is kept";

  restart();
  manager->loadOnLaunch();
  EXPECT_EQ(dialogs.alerts.size(), 1u) << "told once";
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"Pets", "Shapes"}));
}

TEST_F(StorageFixture, OneDamagedStickerCostsOnlyThatSticker) {
  importTwoGroups();
  manager->saveAutoLibrary(*state);
  json::Value file = readJsonFile(LibraryManager::autoLibraryURL());
  file["groups"][0]["stickers"][0]["id"] = "not a uuid";
  writeJsonFile(LibraryManager::autoLibraryURL(), file);

  restart();
  manager->loadOnLaunch();
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"Pets", "Shapes"}));
  EXPECT_EQ(stickerNames(0), (std::vector<std::string>{"dog"}));
  EXPECT_TRUE(dialogs.alerts.empty());
}

TEST_F(StorageFixture, ExternalLibraryThatCannotBeReadFallsBackToTheAutomaticFile) {
  importTwoGroups();
  manager->saveAutoLibrary(*state);
  defaults.setBytes(LibraryManager::externalBookmarkKey, input("gone.glimlib").toUtf8());

  restart();
  dialogs.alertAnswers.push_back({});
  manager->loadOnLaunch();
  EXPECT_FALSE(defaults.bytes(LibraryManager::externalBookmarkKey));
  EXPECT_FALSE(manager->externalLibraryURL());
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"Pets", "Shapes"}));
  EXPECT_EQ(dialogs.alerts.size(), 1u);
}

TEST_F(StorageFixture, SavedLibraryBecomesTheExternalFileAndLoadsAtLaunch) {
  importTwoGroups();
  manager->saveAutoLibrary(*state);
  dialogs.saveAnswers.push_back(input("Mine"));
  manager->saveLibrary(std::nullopt);
  ASSERT_EQ(dialogs.savePanels.size(), 1u);
  EXPECT_EQ(dialogs.savePanels[0].title, "Save Sticker Library");
  EXPECT_EQ(dialogs.savePanels[0].suggestedName, "Glimra Library.glimlib");
  EXPECT_EQ(manager->externalLibraryURL(), input("Mine.glimlib"));
  EXPECT_FALSE(QFileInfo::exists(LibraryManager::autoLibraryURL()));
  EXPECT_FALSE(manager->isDirty());

  manager->saveAutoLibrary(*state);
  EXPECT_FALSE(QFileInfo::exists(LibraryManager::autoLibraryURL()))
      << "not written while the external file holds it";

  const auto before = summary();
  restart();
  manager->loadOnLaunch();
  EXPECT_EQ(manager->externalLibraryURL(), input("Mine.glimlib"));
  EXPECT_EQ(summary(), before);
  manager->renameSticker(state->library()[0].stickers[0].id, "Tom", nullptr);
  clock.advance(std::chrono::seconds(300));
  EXPECT_TRUE(manager->isDirty()) << "changes to the external file are still unsaved";
  EXPECT_TRUE(manager->saveExternalLibrary());
  EXPECT_FALSE(manager->isDirty());
}

TEST_F(StorageFixture, FailedLoadLeavesTheLibraryAndTheAutomaticFileAlone) {
  importTwoGroups();
  manager->saveAutoLibrary(*state);
  const QByteArray autoFile = fileBytes(LibraryManager::autoLibraryURL());
  const auto before = state->library();
  writeBytes(input("bad.glimlib"), "[1, 2, 3]");
  dialogs.openAnswers.push_back({input("bad.glimlib")});
  dialogs.alertAnswers.push_back({});
  manager->loadLibrary();
  EXPECT_EQ(dialogs.openPanels.at(0).title, "Load Sticker Library");
  EXPECT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(state->library(), before);
  EXPECT_EQ(fileBytes(LibraryManager::autoLibraryURL()), autoFile);
  EXPECT_FALSE(manager->externalLibraryURL());
}

TEST_F(StorageFixture, PackagesRoundTrip) {
  importTwoGroups();
  const Sticker cat = stickerNamed("cat");
  dialogs.saveAnswers.push_back(input("out/cat"));
  manager->exportStickerPackage(cat, Size{50, 40});
  EXPECT_EQ(dialogs.savePanels.at(0).suggestedName, "cat.glim");
  const GlimPackage package = GlimPackage::read(input("out/cat.glim"));
  EXPECT_EQ(package.sticker.preferredPlacementWidth, 50);
  const QImage preview = QImage::fromData(package.previewPNGData, "PNG");
  EXPECT_FALSE(preview.isNull()) << "the package carries the sticker's preview";
  EXPECT_LE(std::max(preview.width(), preview.height()), 512 * 1.08 + 1);

  dialogs.saveAnswers.push_back(input("out/Shapes.glimlib"));
  manager->saveLibrary(state->library().at(1));
  EXPECT_FALSE(manager->externalLibraryURL()) << "saving one group switches nothing";

  // Into an empty library: the package sticker arrives whole, the group by its name.
  const auto catLayers = cat.cutLayers;
  const QByteArray catImage = fileBytes(QString::fromStdString(*cat.fileURL));
  manager->clearLibraryAndStorage();
  finish(manager->importFiles({input("out/cat.glim"), input("out/Shapes.glimlib")}, std::nullopt,
                              *state));
  EXPECT_EQ(groupNames(), (std::vector<std::string>{"Imported Files", "Shapes"}));
  const Sticker& back = stickerNamed("cat");
  EXPECT_EQ(back.id, cat.id);
  EXPECT_EQ(back.cutLayers, catLayers);
  EXPECT_EQ(back.preferredPlacementSize, (Size{50, 40}));
  EXPECT_EQ(fileBytes(QString::fromStdString(*back.fileURL)), catImage);

  // Opening the same files again adds nothing: the library already holds them.
  const auto before = state->library();
  finish(manager->openPackageFiles(
      {input("out/cat.glim"), input("out/Shapes.glimlib"), input("out/x.txt")}, *state));
  EXPECT_EQ(state->library(), before);
  EXPECT_TRUE(manager->isDirty());
}

TEST_F(StorageFixture, ExportWithoutPreviewFailsVisibly) {
  importTwoGroups();
  const Sticker cat = stickerNamed("cat");
  ASSERT_TRUE(QFile::remove(QString::fromStdString(*cat.fileURL))) << "no image, no preview";
  dialogs.saveAnswers.push_back(input("out/x.glim"));
  dialogs.alertAnswers.push_back({});
  manager->exportStickerPackage(cat, std::nullopt);
  EXPECT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_FALSE(QFileInfo::exists(input("out/x.glim")));
}

}  // namespace
}  // namespace glimra::testing
