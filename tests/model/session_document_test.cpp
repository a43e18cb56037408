/*
 * Exercises saving and loading a layout as a JSON file, from gathering stickers into a document,
 * through writing it, to reading or merely checking it. Most tests start from stickers and
 * placements made by a shared fixture, go through the build and write steps, and compare what
 * comes back with what went in. The failure tests instead put hand-written JSON on disk, and look
 * at the message or field path of the error. Reading is tried in two modes, with images decoded to
 * bytes or with their base64 texts handed back separately.
 */
#include "model/session_document.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <limits>

#include "platform/base64.h"
#include "platform/file_io.h"
#include "platform/json_file.h"
#include "platform/sha256.h"

namespace glimra {
namespace {

// The test framework constructs this fixture anew for each test, so each has its own empty
// directory. That lets tests reuse file names, and lets one of them list the whole directory and
// expect exactly the files it made.
class SessionDocumentTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;

  // Returns the path as a std::string because that is the form a sticker's fileURL takes; tests
  // that need a QString convert it back.
  std::string file(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    writeFileAtomically(path, bytes);
    return path.toStdString();
  }

  Sticker sticker(const std::string& name, std::optional<std::string> fileURL) {
    Sticker s;
    s.id = Uuid::random();
    s.name = name;
    s.fileURL = std::move(fileURL);
    return s;
  }

  // The link to the sticker is its id alone, so the sticker must have its final id before this is
  // called. Each call makes a new placement id, so placing one sticker twice gives two distinct
  // placements.
  static Placement placementOf(const Sticker& s, bool visible = true) {
    Placement p;
    p.id = Uuid::random();
    p.stickerID = s.id;
    p.size = {96, 96};
    p.visible = visible;
    return p;
  }
};

// The result follows the groups, not the placements: group One gives a and b, group Two gives a
// again and then c, which makes four. The sticker without a placement is left out, while a hidden
// placement still counts as use.
TEST_F(SessionDocumentTest, BuildEmbedsEveryUsedStickerInGroupOrder) {
  const Sticker a = sticker("a", file("a.PNG", "image a"));
  const Sticker b = sticker("b", file("b", "image b"));
  // No file exists at this path, so the build has no bytes to embed or hash. The hash set on the
  // next line must be in place before the groups are made, since they hold copies of the stickers.
  Sticker c = sticker("c", dir.filePath("missing.png").toStdString());
  c.sourceFileHash = "stored";
  const Sticker unused = sticker("unused", std::nullopt);
  const std::vector<StickerGroup> groups{
      {Uuid::random(), "One", StickerGroup::Kind::local, {a, b, unused}},
      {Uuid::random(), "Two", StickerGroup::Kind::local, {a, c}}};
  const auto document = SessionDocument::build(
      Uuid::random(), {placementOf(a), placementOf(a), placementOf(b, false), placementOf(c)},
      SheetSettings::makeDefault(), groups, "png");

  ASSERT_EQ(document.stickers.size(), 4u);  // a twice (two groups), b although hidden, c
  EXPECT_EQ(document.stickers[0].name, "a");
  // The extension keeps the case it has in the file name, and a name without a dot gives no
  // extension at all, not an empty one.
  EXPECT_EQ(document.stickers[0].imageFileExtension, "PNG");
  EXPECT_EQ(document.stickers[0].sourceFileHash, sha256Hex("image a"));
  EXPECT_EQ(document.stickers[1].imageFileExtension, std::nullopt);
  EXPECT_EQ(document.stickers[1].originalFileName, "b");
  // Index 3 is c because index 2 is the second a. Its unreadable file costs it the image but not
  // its place in the list, and the hash it already carried is kept.
  EXPECT_EQ(document.stickers[3].name, "c");
  EXPECT_FALSE(document.stickers[3].imageData);
  EXPECT_EQ(document.stickers[3].sourceFileHash, "stored");

  // Sticker b has no cut layers, no thumbnail and its flags as they were by default, and such
  // fields are left out of the JSON.
  const json::Ordered asset = document.stickers[1].toJson();
  for (const char* key : {"cutLayers", "mergeSingleOutline", "cropRasterToCutLine", "isPlaceholder",
                          "thumbnailData"}) {
    EXPECT_FALSE(asset.contains(key)) << key;
  }
}

TEST_F(SessionDocumentTest, WritesSortedAndReadsBack) {
  // The length is given because the bytes contain a zero: taken as a plain C string, the array
  // would stop after four bytes instead of six.
  Sticker a = sticker("a", file("a.png", QByteArray("\x89PNG\x00\x01", 6)));
  a.cutLayers.push_back(StickerCutLayer{});
  a.cutLayers[0].path = CutPath::unitRectangle();
  a.cropRasterToCutLine = true;
  auto document =
      SessionDocument::build(Uuid::random(), {placementOf(a)}, SheetSettings::makeDefault(),
                             {{Uuid::random(), "g", StickerGroup::Kind::local, {a}}}, "preview");
  document.layoutLocked = true;
  const QString path = dir.filePath("sheet.glimra");
  document.write(path);

  const QByteArray text = readFile(path);
  // Keys are sorted in the file, so documentID comes first; this also pins the two-space indent.
  EXPECT_TRUE(text.startsWith("{\n  \"documentID\""));
  const SessionDocument back = SessionDocument::read(path);
  EXPECT_EQ(back.documentID, document.documentID);
  EXPECT_EQ(back.placements, document.placements);
  EXPECT_EQ(back.settings, document.settings);
  EXPECT_EQ(back.stickers, document.stickers);
  EXPECT_EQ(back.previewPNGData, "preview");
  EXPECT_TRUE(back.layoutLocked);
  EXPECT_FALSE(back.isTemplate);

  // Read with the texts the file holds the images as, in place of their bytes.
  std::vector<SessionStickerAsset::Texts> texts;
  const SessionDocument withTexts = SessionDocument::read(path, nullptr, &texts);
  // The expected sticker is the one written, less its image bytes: when texts are asked for, the
  // image is left undecoded and the other fields are unchanged.
  SessionStickerAsset withoutBytes = document.stickers[0];
  withoutBytes.imageData.reset();
  EXPECT_EQ(withTexts.stickers, std::vector{withoutBytes});
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].image, base64Encode(*document.stickers[0].imageData));
  // No thumbnail was ever set, so its text must be absent.
  EXPECT_FALSE(texts[0].thumbnail);
  EXPECT_NO_THROW(SessionDocument::check(path));
}

// Images of megabytes, across the pieces the file is read in and the pages given back as it is
// parsed, read back as they were written: with their texts kept or not, and only checked.
TEST_F(SessionDocumentTest, ALayoutOfLargeImagesReadsBackWhole) {
  SessionDocument document;
  document.documentID = Uuid::random();
  document.settings = SheetSettings::makeDefault();
  document.previewPNGData = "preview";
  for (int i = 0; i < 3; ++i) {
    SessionStickerAsset asset;
    asset.id = Uuid::random();
    asset.name = "photo " + std::to_string(i);
    // The sizes are 3145728, 3845729 and 4545730 bytes, which leave 0, 2 and 1 bytes over when
    // divided by three. The images therefore end in none, one and two base64 padding signs, and
    // the thumbnails of 1000, 1001 and 1002 bytes cover the same three endings.
    QByteArray image((3 << 20) + i * 700'001, Qt::Uninitialized);
    // Neighbouring bytes differ by 7 and each image starts at its own value, so swapped images or
    // bytes lost where two pieces join show up in the comparison.
    for (qsizetype at = 0; at < image.size(); ++at) image[at] = static_cast<char>(at * 7 + i);
    asset.imageData = image;
    asset.thumbnailData = image.left(1000 + i);
    document.stickers.push_back(std::move(asset));
  }
  const QString path = dir.filePath("photos.glimra");
  document.write(path);

  EXPECT_EQ(SessionDocument::read(path).stickers, document.stickers);
  std::vector<SessionStickerAsset::Texts> texts;
  const SessionDocument withTexts = SessionDocument::read(path, nullptr, &texts);
  ASSERT_EQ(texts.size(), 3u);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_FALSE(withTexts.stickers[i].imageData || withTexts.stickers[i].thumbnailData);
    // A missing text fails this comparison for its own image, where reading an empty optional with
    // value() would throw and end the test.
    EXPECT_EQ(base64Decode(texts[i].image.value_or("")), document.stickers[i].imageData);
    EXPECT_EQ(base64Decode(texts[i].thumbnail.value_or("")), document.stickers[i].thumbnailData);
  }
  EXPECT_NO_THROW(SessionDocument::check(path));
}

// A layout the reader would refuse (a number the writer can only write as null) is never put in
// place of the file that was there: the write says why, and leaves nothing of itself.
TEST_F(SessionDocumentTest, AWriteThatDoesNotReadBackKeepsTheFileThere) {
  const Sticker a = sticker("a", file("a.png", "image a"));
  const std::vector<StickerGroup> groups{{Uuid::random(), "g", StickerGroup::Kind::local, {a}}};
  SessionDocument document = SessionDocument::build(Uuid::random(), {placementOf(a)},
                                                    SheetSettings::makeDefault(), groups, "png");
  const QString path = dir.filePath("sheet.glimra");
  document.write(path);
  // Taken after a write that succeeded, so the comparison at the end shows the failed write
  // changed no byte.
  const QByteArray good = readFile(path);

  // JSON has no way to write NaN, so it goes out as null, which the reader does not take for a
  // rotation.
  document.placements[0].rotation = std::numeric_limits<double>::quiet_NaN();
  try {
    document.write(path);
    // Recording a failure does not throw, so the checks of the file below still run if the write
    // wrongly succeeds.
    ADD_FAILURE() << "written";
  } catch (const FileError& error) {
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The reader's own reason follows in the parentheses, which is why the field's name is looked
    // for separately.
    EXPECT_EQ(std::string(error.what())
                  .rfind("The layout as written could not be read back, so "
                         "the file already there was kept as it was (",
                         0),
              0u)
        << error.what();
    EXPECT_NE(std::string(error.what()).find("rotation"), std::string::npos) << error.what();
  }
  EXPECT_EQ(readFile(path), good);
  // Hidden files are listed too, so a temporary file left behind under a dotted name would be
  // noticed.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({"a.png", "sheet.glimra"}));
}

TEST_F(SessionDocumentTest, ReadingFailsWithAMessageNamingTheFault) {
  // The fields without their braces, so that each case can put its own schemaVersion in front, or
  // none, and add or replace other fields.
  const std::string base =
      R"("documentID":"0F8FAD5B-D9CB-469F-A165-70867728950E","placements":[],"settings":{},)"
      R"("stickers":[],"previewPNGData":"")";
  // Each case pairs a file's text with the start of the expected message; an empty message means
  // the read must succeed, as it does for schema version 99. The 13 replaced below is the length
  // of the empty stickers entry, so it must change if that text does.
  const std::pair<std::string, std::string> cases[] = {
      {"{\"schemaVersion\":99," + base + "}", ""},
      {"{" + base + "}", "schemaVersion: missing"},
      {R"({"schemaVersion":4,"documentID":"x","placements":[],"settings":{},"stickers":[],"previewPNGData":""})",
       "documentID: malformed UUID"},
      {"{\"schemaVersion\":4," + base + ",\"isTemplate\":\"yes\"}",
       "isTemplate: expected true or false"},
      {"{\"schemaVersion\":4," +
           std::string(base).replace(base.find("\"stickers\":[]"), 13, "\"stickers\":[{}]") + "}",
       "stickers[0].id: missing"},
      {"{\"schemaVersion\":4," +
           std::string(base).replace(base.find("\"stickers\":[]"), 13,
                                     R"("stickers":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E",)"
                                     R"("name":"a","imageData":"abc"}])") +
           "}",
       "stickers[0].imageData: invalid base64"},
      {"not json", "bad.glimra is not valid JSON"},
  };
  for (const auto& [text, message] : cases) {
    const QString path =
        QString::fromStdString(file("bad.glimra", QByteArray::fromStdString(text)));
    // Alike whether the images' texts are kept or not.
    std::vector<SessionStickerAsset::Texts> texts;
    // The cast gives both list elements the same pointer type, without which the loop's list would
    // not compile.
    for (auto* keptTexts : {static_cast<decltype(&texts)>(nullptr), &texts}) {
      try {
        const SessionDocument document = SessionDocument::read(path, nullptr, keptTexts);
        EXPECT_EQ(message, "") << text;
        EXPECT_FALSE(document.isTemplate);
      } catch (const std::exception& error) {
        // Only the start is compared, so a case need not spell out the parser's own details. An
        // empty expected message would match any error here, so the next check is what fails a
        // case that should have read.
        EXPECT_EQ(std::string(error.what()).substr(0, message.size()), message) << text;
        EXPECT_FALSE(message.empty()) << error.what();
      }
    }
  }
}

// Every text of a layout outside its images is refused past the longest a name or path may be,
// naming the field; one at that length reads.
TEST_F(SessionDocumentTest, ATextLongerThanAnyNameFailsTheReadAndOneAtTheCapReads) {
  const json::Value base = {
      {"schemaVersion", 4},
      {"documentID", "0F8FAD5B-D9CB-469F-A165-70867728950E"},
      {"placements", json::Value::array()},
      {"settings", {{"background", json::Value::object()}}},
      {"stickers",
       {{{"id", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427"},
         {"name", "cat"},
         {"cutLayers", {{{"path", json::Value(json::encode(CutPath::unitRectangle()))}}}}}}},
      {"previewPNGData", ""}};
  // Each row names one field twice: as the JSON pointer used to set it and as the path the decoder
  // reports. Setting through the pointer adds keys the base lacks, such as sourceFileName, and
  // replaces those it has, such as name.
  const std::pair<std::string, std::string> fields[] = {
      {"/stickers/0/name", "stickers[0].name"},
      {"/stickers/0/originalFileName", "stickers[0].originalFileName"},
      {"/stickers/0/sourceFileName", "stickers[0].sourceFileName"},
      {"/stickers/0/sourceFileHash", "stickers[0].sourceFileHash"},
      {"/stickers/0/imageFileExtension", "stickers[0].imageFileExtension"},
      {"/stickers/0/cutLayers/0/name", "stickers[0].cutLayers[0].name"},
      {"/settings/backgroundOverridePath", "settings.backgroundOverridePath"},
      {"/settings/backgroundColorHex", "settings.backgroundColorHex"},
      {"/settings/background/imageFileExtension", "settings.background.imageFileExtension"},
  };
  // The cap is in bytes, and x takes one byte, so a single further x is exactly one past it.
  const std::string atTheCap(json::kMaxTextBytes, 'x');
  for (const auto& [where, named] : fields) {
    for (const bool over : {true, false}) {
      json::Value document = base;
      document[json::Value::json_pointer(where)] = over ? atTheCap + "x" : atTheCap;
      const QString path =
          QString::fromStdString(file("long.glimra", QByteArray::fromStdString(document.dump())));
      std::vector<SessionStickerAsset::Texts> texts;
      try {
        const SessionDocument read = SessionDocument::read(path, nullptr, &texts);
        EXPECT_FALSE(over) << where << " read past the cap";
        // A read that succeeds must also return the text whole, not cut short.
        if (where == "/stickers/0/name") EXPECT_EQ(read.stickers.at(0).name, atTheCap);
      } catch (const json::DecodeError& error) {
        EXPECT_TRUE(over) << where << ": " << error.what();
        EXPECT_EQ(error.path(), named);
      }
    }
  }
}

}  // namespace
}  // namespace glimra
