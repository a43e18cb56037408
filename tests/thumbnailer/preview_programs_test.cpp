/*
 * Runs the built thumbnailer and preview programs as separate processes and checks their exit
 * status and the files they leave behind. Helpers build PNGs, whole saved documents and packages,
 * and small hand-written JSON around one preview value. The fixture writes the inputs into a
 * temporary directory and points the programs at an output directory inside it, so what is listed
 * there came from a program or was put there by the test. Exit status 0 means a picture was
 * written, 1 that the input or output failed, 2 that the call was wrong.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <optional>

#include "model/glim_package.h"
#include "model/session_document.h"
#include "platform/file_io.h"
#include "support/event_wait.h"
#include "support/file_size_limit.h"

namespace glimra {
namespace {

QByteArray pngOf(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgba(x % 256, y % 256, 90, 255));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The CRC-32 that PNG chunks carry, worked out bit by bit: 0u - (crc & 1u) is all ones when the
// low bit is set and zero otherwise, so the polynomial is mixed in just then.
quint32 crc32(const QByteArray& bytes) {
  quint32 crc = 0xffffffffu;
  for (const char c : bytes) {
    // Without the cast a byte such as 0x89 could widen as a negative number and flip the upper 24
    // bits.
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A real PNG whose header, with a correct checksum, declares 100000 by 100000 pixels.
QByteArray hugeDeclaredPng() {
  QByteArray png = pngOf(2, 2);
  // 0x000186a0 is 100000. The length is given because the first byte is zero and would end a C
  // string.
  const QByteArray side("\x00\x01\x86\xa0", 4);
  // Eight bytes of signature, four of length and four of chunk type put the width at 16 and the
  // height at 20. The checksum covers type and data, 4 + 13 bytes from 12, so it is taken after
  // the change; it goes to 29 with its highest byte first.
  png.replace(16, 4, side).replace(20, 4, side);
  const quint32 crc = crc32(png.mid(12, 17));
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

// The saved files as the application writes them: pretty-printed with sorted keys, which puts
// the preview before the sticker data.
QByteArray documentWith(const QByteArray& preview, bool isTemplate) {
  SessionDocument document;
  document.documentID = Uuid::random();
  document.settings = SheetSettings::makeDefault();
  document.isTemplate = isTemplate;
  for (int i = 0; i < 3; ++i) {
    SessionStickerAsset asset;
    asset.id = Uuid::random();
    asset.name = "Sticker " + std::to_string(i);
    asset.imageFileExtension = "png";
    asset.imageData = pngOf(300, 200);
    document.stickers.push_back(asset);
  }
  document.previewPNGData = preview;
  return QByteArray::fromStdString(json::writePretty(document.toJson()));
}

QByteArray packageWith(const QByteArray& preview) {
  GlimPackage package;
  package.sticker.id = Uuid::random();
  package.sticker.name = "Fox";
  package.sticker.imageFileExtension = "png";
  package.sticker.imageData = pngOf(64, 64);
  package.previewPNGData = preview;
  return QByteArray::fromStdString(json::writePretty(package.toJson()));
}

// Takes the value as raw JSON, so callers bring their own quotes and can pass a value that is
// broken.
QByteArray keyHolding(const QByteArray& jsonValue) {
  return R"({"schemaVersion":4,"stickers":[],"previewPNGData":)" + jsonValue + "}";
}

QSize imageSize(const QByteArray& png) {
  QBuffer buffer;
  buffer.setData(png);
  return QImageReader(&buffer, "png").size();
}

class PreviewProgramsTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // Built from dir, so it has to stay declared after it.
  const QString outputs = dir.filePath("out");

  void SetUp() override { ASSERT_TRUE(QDir().mkpath(outputs)); }

  QString file(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    writeFileAtomically(path, bytes);
    return path;
  }

  // Runs a program as a file manager would; its exit status, or -1 when it did not exit.
  static int run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // False on a timeout and also when the program never started. The second wait lets a killed
    // process end before QProcess is destroyed.
    if (!process.waitForFinished(testing::kEventWaitCapMs)) {
      process.kill();
      process.waitForFinished();
      return -1;
    }
    // A crash gives -1 and so can't pass for the refusal status 1.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }

  // Hidden files count, so a leftover temporary file with a leading dot shows up too.
  QStringList outputFiles() const { return QDir(outputs).entryList(QDir::Files | QDir::Hidden); }
};

const QString kThumbnailer = GLIMRA_THUMBNAILER_PROGRAM;
const QString kPreview = GLIMRA_PREVIEW_PROGRAM;

TEST_F(PreviewProgramsTest, WriteTheStoredPreviewOrNothingAtAll) {
  const QByteArray preview = pngOf(120, 80);
  const QByteArray layout = documentWith(preview, false);
  // Three quarters of the file keeps the whole quoted preview, which the assertion makes sure of,
  // so the case fails for the cut in the sticker data and not for a missing preview.
  const QByteArray truncated = layout.left(layout.size() * 3 / 4);
  ASSERT_TRUE(truncated.contains('"' + preview.toBase64() + '"'));
  struct Case {
    QString name;
    QByteArray bytes;
    bool hasPreview;
  };
  // The newer file has odd types under its other keys and must still give its preview. Further
  // down, a value may decode well and yet fail as a picture: not-png is plain text, cut-png is
  // half the bytes, and huge is a tiny picture that claims 100000 by 100000 pixels.
  const Case cases[] = {
      {"layout.glimra", layout, true},
      {"template.glimtpl", documentWith(preview, true), true},
      {"fox.glim", packageWith(preview), true},
      {"newer.glimra",
       R"({"schemaVersion":"9","settings":[1,{"x":null}],"previewPNGData":")" + preview.toBase64() +
           R"(","stickers":"elsewhere"})",
       true},
      {"library.glimlib",
       QByteArray::fromStdString(json::writePretty(GlimLibraryPackage{}.toJson())), false},
      {"no-key.glimra", R"({"schemaVersion":4,"stickers":[]})", false},
      {"empty.glimra", keyHolding(R"("")"), false},
      {"bad-base64.glimra", keyHolding(R"("iVBORw0KGgo*")"), false},
      {"not-png.glimra", keyHolding('"' + QByteArray("plain text, no image").toBase64() + '"'),
       false},
      {"cut-png.glimra", keyHolding('"' + preview.left(preview.size() / 2).toBase64() + '"'),
       false},
      {"huge.glimra", keyHolding('"' + hugeDeclaredPng().toBase64() + '"'), false},
      // Cut inside the sticker data, after the preview: the file would not open.
      {"truncated.glimra", truncated, false},
      {"not-json.glimra", preview, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const QString input = file(c.name, c.bytes);
    const QString thumbnail = outputs + "/thumbnail.png";
    const QString shown = outputs + "/preview.png";
    // At 256 the 120 by 80 preview already fits, so both programs must hand over the stored bytes
    // unchanged.
    EXPECT_EQ(run(kThumbnailer, {"-s", "256", input, thumbnail}), c.hasPreview ? 0 : 1);
    EXPECT_EQ(run(kPreview, {input, shown}), c.hasPreview ? 0 : 1);
    if (c.hasPreview) {
      EXPECT_EQ(readFile(thumbnail), preview);
      EXPECT_EQ(readFile(shown), preview);
    } else {
      EXPECT_EQ(outputFiles(), QStringList());
    }
    // Cleared so that the next case can't mistake this picture for its own.
    for (const QString& name : outputFiles()) QFile::remove(outputs + "/" + name);
  }
}

TEST_F(PreviewProgramsTest, ScaleALargerPreviewDownToFitAndKeepAFittingOneByteForByte) {
  const QByteArray large = pngOf(400, 300);
  const QString layout = file("large.glimra", documentWith(large, false));
  struct Case {
    int size;
    QSize expected;
  };
  // 400 by 300 in a square of 128 gives a height of 300 * 128 / 400 = 96; at 400 it fits as it is.
  for (const Case& c : {Case{128, {128, 96}}, Case{256, {256, 192}}, Case{400, {400, 300}}}) {
    const QString output = outputs + QString("/%1.png").arg(c.size);
    ASSERT_EQ(run(kThumbnailer, {"-s", QString::number(c.size), layout, output}), 0);
    EXPECT_EQ(imageSize(readFile(output)), c.expected) << c.size;
  }
  EXPECT_EQ(readFile(outputs + "/400.png"), large);

  // The scaled width would be 3 * 128 / 900, about 0.43, and is held at one pixel.
  const QByteArray tall = pngOf(3, 900);
  ASSERT_EQ(
      run(kThumbnailer, {"-s", "128", file("tall.glim", packageWith(tall)), outputs + "/tall.png"}),
      0);
  EXPECT_EQ(imageSize(readFile(outputs + "/tall.png")), QSize(1, 128));

  const QString preview = outputs + "/preview.png";
  ASSERT_EQ(run(kPreview, {layout, preview}), 0);
  EXPECT_EQ(readFile(preview), large);
}

TEST_F(PreviewProgramsTest, RefuseWhatIsNotASavedFileWithoutWaitingOrReading) {
  const QString output = outputs + "/thumbnail.png";
  const QString missing = dir.filePath("missing.glimra");

  // Sparse: no disk space, but a size past the limit.
  const QString oversized =
      file("oversized.glimra", keyHolding('"' + pngOf(8, 8).toBase64() + '"'));
  ASSERT_EQ(::truncate(QFile::encodeName(oversized).constData(), (qint64{512} << 20) + 1), 0);

  // Nobody writes to the fifo, so a plain open for reading would block until run() gives up and
  // returns -1 instead of 1.
  const QString fifo = dir.filePath("fifo.glimra");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

  for (const QString& input : {missing, oversized, fifo, QString(dir.path())}) {
    EXPECT_EQ(run(kThumbnailer, {"-s", "128", input, output}), 1) << input.toStdString();
    EXPECT_EQ(run(kPreview, {input, output}), 1) << input.toStdString();
  }
  EXPECT_EQ(outputFiles(), QStringList());
}

TEST_F(PreviewProgramsTest, FailWithoutAPartialFileWhenTheOutputCannotBeWritten) {
  const QString layout = file("layout.glimra", documentWith(pngOf(40, 40), false));
  EXPECT_EQ(run(kThumbnailer, {"-s", "128", layout, outputs + "/missing/thumbnail.png"}), 1);
  EXPECT_EQ(run(kPreview, {layout, outputs + "/missing/preview.png"}), 1);
  // Lists directories as well, so a program that created the missing one would be caught.
  EXPECT_EQ(QDir(outputs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
}

TEST_F(PreviewProgramsTest, KeepTheOldOutputWholeWhenTheDiskFillsUp) {
  // Small enough to sit in a write buffer until the file is closed, where a failure is
  // easiest to miss.
  const QByteArray preview = pngOf(40, 40);
  ASSERT_LT(preview.size(), 16 * 1024);
  const QString layout = file("layout.glimra", documentWith(preview, false));
  const QString output = outputs + "/thumbnail.png";
  const QByteArray old = "the picture made before";
  const QStringList calls[] = {{kThumbnailer, "-s", "128", layout, output},
                               {kPreview, layout, output}};
  for (const QStringList& call : calls) {
    for (const rlim_t room : {rlim_t{0}, rlim_t(preview.size() / 2), rlim_t(preview.size() - 1)}) {
      SCOPED_TRACE(call.front().toStdString() + " with room for " + std::to_string(room));
      writeFileAtomically(output, old);
      int status = 0;
      {
        // The limit is meant for the program's run alone: the old picture is written before it and
        // has to fit again on the next pass.
        const testing::FileSizeLimit full(room);
        status = run(call.front(), call.mid(1));
      }
      // A program killed by the signal for an oversized write would come back as -1, so 1 shows
      // that it met the error and ended by itself.
      EXPECT_EQ(status, 1);
      EXPECT_EQ(readFile(output), old);
      EXPECT_EQ(outputFiles(), QStringList{"thumbnail.png"});
    }
  }
}

TEST_F(PreviewProgramsTest, AnswerAWrongCallWithUsage) {
  const QString in = file("layout.glimra", documentWith(pngOf(40, 40), false));
  const QString out = outputs + "/thumbnail.png";
  // The input is a good file, so each call is wrong by its arguments alone: too few, too many, an
  // unknown option, or a size that is zero, negative, not a number or too large.
  const QStringList wrongThumbnailerCalls[] = {{},
                                               {in, out},
                                               {"-s", "128", in},
                                               {"-s", "0", in, out},
                                               {"-s", "-5", in, out},
                                               {"-s", "big", in, out},
                                               {"-s", "100000", in, out},
                                               {"-x", "128", in, out},
                                               {"-s", "128", in, out, "extra"}};
  for (const QStringList& arguments : wrongThumbnailerCalls)
    EXPECT_EQ(run(kThumbnailer, arguments), 2) << arguments.join(' ').toStdString();
  for (const QStringList& arguments : {QStringList{}, QStringList{in}, QStringList{in, out, out}})
    EXPECT_EQ(run(kPreview, arguments), 2) << arguments.join(' ').toStdString();
  EXPECT_EQ(outputFiles(), QStringList());
}

}  // namespace
}  // namespace glimra
