/*
 * Checks sticker packages on their way to and from disk, and how a packaged asset becomes a
 * sticker with files of its own. Packages are read and written whole as JSON in a temporary
 * folder. Materializing writes an asset's image and thumbnail into the sticker packages folder and
 * fills in the cut layers. That folder is shared by the tests and outlives each of them, so those
 * that materialize clear it first.
 */
#include "model/glim_package.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "model/sticker_packages_folder.h"
#include "platform/app_paths.h"
#include "platform/file_io.h"

namespace glimra {
namespace {

// Each call draws a new random id, so two assets never meet under one file name unless a test
// reuses the same asset. The image data is not a real picture: materializing a png must work
// without decoding it.
SessionStickerAsset asset(std::optional<std::string> extension,
                          std::optional<std::string> original) {
  SessionStickerAsset a;
  a.id = Uuid::random();
  a.name = "Sticker";
  a.imageFileExtension = std::move(extension);
  a.originalFileName = std::move(original);
  a.imageData = QByteArray("image");
  return a;
}

// Every kind gets the unit rectangle as its stored path, which lets a test see whether
// materializing kept it.
StickerCutLayer layer(StickerCutLayer::Kind kind) {
  StickerCutLayer l;
  l.id = Uuid::random();
  l.kind = kind;
  l.path = CutPath::unitRectangle();
  return l;
}

TEST(GlimPackage, PackagesReadWithTheirDefaultsAndFailWhole) {
  const QTemporaryDir dir;
  const QString path = dir.filePath("lib.glimlib");
  writeFileAtomically(path, "{}");
  const auto empty = GlimLibraryPackage::read(path);
  EXPECT_EQ(empty.schemaVersion, 1);
  EXPECT_TRUE(empty.groups.empty() && empty.stickers.empty());

  // An absent list of groups reads as empty, but a group that is there must be complete: this one
  // has no stickers key.
  writeFileAtomically(path, R"({"groups":[{"name":"A"}]})");
  EXPECT_THROW(GlimLibraryPackage::read(path), json::DecodeError);
  // A sticker with just an id and a name is refused, not filled up with defaults.
  writeFileAtomically(
      path,
      R"({"schemaVersion":7,"sticker":{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"x"}})");
  EXPECT_THROW(GlimPackage::read(path), json::DecodeError);

  const GlimPackage package{7, asset("png", std::nullopt), "preview"};
  package.write(path);
  const GlimPackage back = GlimPackage::read(path);
  // The version is carried as data: 7 comes back as 7, not as the default of 1.
  EXPECT_EQ(back.schemaVersion, 7);
  EXPECT_EQ(back.sticker, package.sticker);

  const GlimLibraryPackage library =
      GlimLibraryPackage::build({{Uuid::random(), "One", StickerGroup::Kind::local, {}},
                                 {Uuid::random(), "Two", StickerGroup::Kind::local, {}}});
  // The text is compared whole, so the order of the keys counts. The groups' random ids are not
  // written; only their names and stickers are.
  EXPECT_EQ(
      json::writeCompact(library.toJson()),
      R"({"schemaVersion":1,"stickers":[],"groups":[{"name":"One","stickers":[]},{"name":"Two","stickers":[]}]})");
}

TEST(GlimPackage, MaterializeNamesFilesSafely) {
  clearStickerPackagesDirectory();
  // The asset's own extension comes first, with its case kept, then the suffix of the original
  // file name, then png. An extension with a path separator in it, or a suffix as long as the 17
  // letters here, also gives png, so the name stays the id plus a short ending.
  const std::pair<SessionStickerAsset, std::string> cases[] = {
      {asset("JPG", std::nullopt), "JPG"},
      {asset(std::nullopt, "photo.jpeg"), "jpeg"},
      {asset(std::nullopt, "photo"), "png"},
      {asset(std::nullopt, std::nullopt), "png"},
      {asset("../../evil", std::nullopt), "png"},
      {asset("png/x", std::nullopt), "png"},
      {asset(std::nullopt, "a.verylongextension"), "png"},
  };
  for (const auto& [a, extension] : cases) {
    const Sticker sticker = a.materializeSticker();
    ASSERT_TRUE(sticker.fileURL);
    const QFileInfo info(QString::fromStdString(*sticker.fileURL));
    // The file must lie directly in the packages folder, whatever the extension held.
    EXPECT_EQ(info.absolutePath(), QDir(stickerPackagesDirectory()).absolutePath());
    EXPECT_EQ(info.fileName().toStdString(), a.id.text() + "." + extension);
    EXPECT_EQ(readFile(info.filePath()), "image");
  }
}

TEST(GlimPackage, MaterializeReusesOnlyIdenticalFiles) {
  clearStickerPackagesDirectory();
  SessionStickerAsset a = asset("png", std::nullopt);
  a.thumbnailData = QByteArray("thumb");
  const Sticker first = a.materializeSticker();
  EXPECT_EQ(*first.sourceFileName, a.id.text() + ".png");
  EXPECT_EQ(QFileInfo(QString::fromStdString(*first.thumbnailURL)).fileName().toStdString(),
            a.id.text() + "-thumb.png");
  // The same id with the same bytes leads back to the file already written.
  EXPECT_EQ(a.materializeSticker().fileURL, first.fileURL);

  // With other bytes under that id a second file is written under another name. Overwriting the
  // first would change the picture of every sticker that already points to it.
  a.imageData = QByteArray("other image with the same id");
  const Sticker second = a.materializeSticker();
  EXPECT_NE(second.fileURL, first.fileURL);
  EXPECT_EQ(readFile(QString::fromStdString(*first.fileURL)), "image");
  EXPECT_EQ(readFile(QString::fromStdString(*second.fileURL)), "other image with the same id");

  clearStickerPackagesDirectory();
  EXPECT_TRUE(QDir(stickerPackagesDirectory()).isEmpty());
}

// The start of a run sets the last run's files aside at once and removes them later: a file
// this run writes in between, even under the same name, is never among what is removed.
TEST(GlimPackage, FilesWrittenAfterTheLastRunWasSetAsideSurviveItsRemoval) {
  clearStickerPackagesDirectory();
  const SessionStickerAsset a = asset("png", std::nullopt);
  const Sticker old = a.materializeSticker();
  setAsideStickerPackagesDirectory();
  // This is what shows that the next file is written anew: had the old one still been here, its
  // identical bytes would have been reused under the same name.
  EXPECT_TRUE(QDir(stickerPackagesDirectory()).isEmpty());
  const Sticker fresh = a.materializeSticker();
  EXPECT_EQ(fresh.fileURL, old.fileURL) << "the same name in the new folder";
  removeSetAsideStickerPackages();
  EXPECT_EQ(readFile(QString::fromStdString(*fresh.fileURL)), "image");
  // The removal must take the folders themselves as well as the files, so no directory with
  // set-aside in its name may be left in the application's data directory.
  const QStringList left =
      QDir(applicationDataDirectory()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  EXPECT_EQ(left.filter(QStringLiteral("set-aside")), QStringList());
}

TEST(GlimPackage, MaterializeLayersOutlinesAndSizes) {
  clearStickerPackagesDirectory();
  SessionStickerAsset svg = asset("svg", std::nullopt);
  // An SVG asset without layers gets one made from its drawing. The circle becomes four curved
  // nodes, cut with a margin of 0 that is switched on.
  svg.imageData = QByteArray(R"(<svg viewBox="0 0 10 10"><circle cx="5" cy="5" r="4"/></svg>)");
  const Sticker fresh = svg.materializeSticker();
  ASSERT_EQ(fresh.cutLayers.size(), 1u);
  EXPECT_EQ(fresh.cutLayers[0].name, "Cut 1");
  EXPECT_EQ(fresh.cutLayers[0].kind, StickerCutLayer::Kind::svg);
  EXPECT_TRUE(fresh.cutLayers[0].appliesCutMargin);
  EXPECT_EQ(fresh.cutLayers[0].cutMarginMM, 0);
  EXPECT_EQ(fresh.cutLayers[0].path.nodeCount(), 4u);

  // Layers that came with the asset are used instead of a new one, and a rectangle keeps its
  // stored path even though the image is an SVG.
  svg.cutLayers = {layer(StickerCutLayer::Kind::rectangle)};
  EXPECT_EQ(svg.materializeSticker().cutLayers[0].path, CutPath::unitRectangle());
  svg.cutLayers = {layer(StickerCutLayer::Kind::rectangle), layer(StickerCutLayer::Kind::svg)};
  const Sticker replaced = svg.materializeSticker();
  EXPECT_EQ(replaced.cutLayers[0].path, CutPath::unitRectangle());
  EXPECT_EQ(replaced.cutLayers[1].path.nodeCount(), 4u);

  SessionStickerAsset merged = asset("png", std::nullopt);
  // The image trace stands between the two other kinds, so picking a layer by its place at either
  // end of the list would fail the checks below.
  merged.cutLayers = {layer(StickerCutLayer::Kind::rectangle),
                      layer(StickerCutLayer::Kind::imageTrace), layer(StickerCutLayer::Kind::svg)};
  // Merging is set on the asset as a whole here. It must end up on the image trace layer together
  // with the merged outline, and on neither the sticker nor the other layers.
  merged.mergeSingleOutline = true;
  merged.mergedOutlinePath = CutPath{{Subpath::fromPoints({{0, 0}, {1, 1}}, false)}};
  // A preferred size needs both sides: a width of 0 drops it, although the height is usable.
  merged.preferredPlacementWidth = 0;
  merged.preferredPlacementHeight = 120;
  merged.isPlaceholder = true;
  const Sticker sticker = merged.materializeSticker();
  EXPECT_FALSE(sticker.mergeSingleOutline);
  EXPECT_FALSE(sticker.cutLayers[0].mergeSingleOutline);
  EXPECT_TRUE(sticker.cutLayers[1].mergeSingleOutline);
  EXPECT_EQ(sticker.cutLayers[1].mergedOutlinePath, merged.mergedOutlinePath);
  EXPECT_FALSE(sticker.cutLayers[2].mergeSingleOutline);
  EXPECT_FALSE(sticker.preferredPlacementSize);
  EXPECT_FALSE(sticker.isPlaceholder);

  SessionStickerAsset bare = asset("png", std::nullopt);
  // Without image data nothing is written, so the sticker names no file even though the asset has
  // an extension.
  bare.imageData.reset();
  const Sticker noFile = bare.materializeSticker();
  EXPECT_FALSE(noFile.fileURL);
  EXPECT_FALSE(noFile.sourceFileName);
}

}  // namespace
}  // namespace glimra
