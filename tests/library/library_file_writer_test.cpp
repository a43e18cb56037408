/*
 * Checks that LibraryFileWriter produces, byte for byte, the file that GlimLibraryPackage builds
 * and writes from the same groups. The fixture puts image files in a temporary folder and makes
 * stickers that name them by path. Each test saves to library.glimlib and compares it with a fresh
 * reference. Tests of repeated saves keep one writer across them, since what it carries from one
 * save to the next is under test.
 */
#include "library/library_file_writer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "library/library_file_reader.h"
#include "model/glim_package.h"
#include "platform/file_io.h"
#include "platform/json_file.h"
#include "support/file_size_limit.h"

namespace glimra::testing {
namespace {

// The seed fixes the bytes, so a new seed at the same length gives different content of equal
// size.
QByteArray noise(int bytes, quint32 seed) {
  QByteArray data(bytes, Qt::Uninitialized);
  QRandomGenerator random(seed);
  for (char& byte : data) byte = static_cast<char>(random.bounded(256));
  return data;
}

// A file that cannot be opened gives an empty array, not a failure.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct LibraryFileWriterTest : ::testing::Test {
  QTemporaryDir folder;

  QString path(const QString& name) const { return folder.filePath(name); }

  // Calling this again with a name already used replaces the content while the returned path stays
  // the same, which is how a test rewrites an image in place.
  std::string imageFile(const QString& name, const QByteArray& bytes) const {
    writeFileAtomically(path(name), bytes);
    return path(name).toStdString();
  }

  // Ids are random on each call, so the same groups must go to both writers; groups built twice
  // would never compare equal.
  Sticker sticker(const std::string& name, std::optional<std::string> image,
                  std::optional<std::string> thumbnail = std::nullopt) const {
    Sticker sticker;
    sticker.id = Uuid::random();
    sticker.name = name;
    sticker.fileURL = std::move(image);
    sticker.thumbnailURL = std::move(thumbnail);
    StickerCutLayer layer;
    layer.id = Uuid::random();
    layer.name = "Cut 1";
    layer.path = CutPath::unitRectangle();
    sticker.cutLayers = {layer};
    return sticker;
  }

  // The file the whole-package writer makes of the same groups.
  QByteArray reference(const std::vector<StickerGroup>& groups) const {
    // This name falls outside the library.glimlib* pattern used to look for leftovers.
    const QString file = path("reference.glimlib");
    GlimLibraryPackage::build(groups).write(file);
    return fileBytes(file);
  }

  // A library of every shape a file holds: images large and small, a thumbnail, a missing
  // file, a sticker with a hash of its own, names to escape, an empty group.
  std::vector<StickerGroup> variedLibrary() const {
    Sticker hashed = sticker("hashed", imageFile("small.png", "tiny"));
    // Set by hand, not computed from the image's bytes.
    hashed.sourceFileHash = "abc123";
    hashed.preferredPlacementSize = Size{72.5, 36};
    return {
        StickerGroup{Uuid::random(),
                     "Pets \"and\" \u00e9t\u00e9",
                     StickerGroup::Kind::local,
                     {sticker("large", imageFile("large.jpg", noise(300'000, 1)),
                              imageFile("large-thumb.jpg", noise(9'000, 2))),
                      sticker("\"imageData\": \"", imageFile("odd.png", noise(5'000, 3))),
                      sticker("gone", path("missing.png").toStdString()), hashed,
                      sticker("no file", std::nullopt)}},
        StickerGroup{Uuid::random(), "Empty", StickerGroup::Kind::local, {}},
        StickerGroup{Uuid::random(),
                     "Second",
                     StickerGroup::Kind::local,
                     {sticker("again", path("large.jpg").toStdString())}},
    };
  }
};

TEST_F(LibraryFileWriterTest, WritesTheFileTheWholePackageWriterWrites) {
  const std::vector<std::vector<StickerGroup>> libraries = {
      variedLibrary(),
      {StickerGroup{Uuid::random(), "Only empty", StickerGroup::Kind::local, {}}},
      {},
  };
  // Each pass uses a new writer but the same path, so the later libraries replace an existing
  // file.
  for (const auto& groups : libraries) {
    const QString file = path("library.glimlib");
    LibraryFileWriter().write(groups, file);
    EXPECT_EQ(fileBytes(file), reference(groups)) << groups.size() << " groups";
    if (!groups.empty()) EXPECT_NO_THROW(LibraryFileReader::read(file));
  }
}

// The second save copies the texts of the images that did not change and encodes the rest:
// an image replaced by another file, one rewritten in place at another size, and one
// rewritten in place at the same size.
TEST_F(LibraryFileWriterTest, ASecondSaveAfterChangesIsTheFileOfTheLibraryAsItIsNow) {
  std::vector<StickerGroup> groups = variedLibrary();
  LibraryFileWriter writer;
  const QString file = path("library.glimlib");
  writer.write(groups, file);

  // This reference stays valid because the push_back below grows another group's stickers, not
  // these.
  std::vector<Sticker>& stickers = groups[0].stickers;
  stickers[1].fileURL = imageFile("edited.png", noise(7'000, 4));
  // Grows from 4 bytes to 25 under an unchanged path.
  imageFile("small.png", "a longer text than before");
  // Still 9,000 bytes, with seed 5 instead of 2, so neither path nor size shows the change.
  imageFile("large-thumb.jpg", noise(9'000, 5));
  groups[2].stickers.push_back(sticker("new", imageFile("new.png", noise(20'000, 6))));
  groups[1].name = "Renamed";
  writer.write(groups, file);
  EXPECT_EQ(fileBytes(file), reference(groups));

  // And again with nothing changed, now from the file the last save wrote.
  writer.write(groups, file);
  EXPECT_EQ(fileBytes(file), reference(groups));
}

TEST_F(LibraryFileWriterTest, AFailedSaveKeepsTheOldFileAndTheNextOneStillCopiesFromIt) {
  std::vector<StickerGroup> groups = variedLibrary();
  LibraryFileWriter writer;
  const QString file = path("library.glimlib");
  writer.write(groups, file);
  const QByteArray before = fileBytes(file);

  // The added image makes the new file larger than the old one, so a limit of exactly the old size
  // must stop the save partway.
  groups[0].stickers.push_back(sticker("more", imageFile("more.png", noise(200'000, 7))));
  {
    // Scoped to this block so that the limit is gone before the last save.
    const FileSizeLimit fullDisk(static_cast<rlim_t>(before.size()));
    EXPECT_THROW(writer.write(groups, file), FileError);
  }
  EXPECT_EQ(fileBytes(file), before);
  EXPECT_EQ(QDir(folder.path()).entryList({"library.glimlib*"}, QDir::Files),
            QStringList{"library.glimlib"})
      << "no temporary file is left";

  // The same writer, after its exception, must now include the sticker whose save failed.
  writer.write(groups, file);
  EXPECT_EQ(fileBytes(file), reference(groups));
}

}  // namespace
}  // namespace glimra::testing
