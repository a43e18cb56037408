#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <vector>

#include "platform/app_paths.h"
#include "platform/file_fingerprint.h"
#include "platform/file_io.h"
#include "platform/json_file.h"
#include "support/change_when_read.h"
#include "support/event_wait.h"
#include "support/fifo_rescue.h"
#include "support/file_size_limit.h"

namespace glimra {
namespace {

// Why `read` refused its file, or "read" when it read it.
std::string refusalOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const FileError& error) {
    return error.what();
  }
  return "read";
}

TEST(FileIO, AtomicWriteCreatesFoldersAndReplacesWhole) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/a/b/file.json";
  writeFileAtomically(path, "first version, longer");
  writeFileAtomically(path, "second");
  EXPECT_EQ(readFile(path), "second");
  EXPECT_EQ(QDir(dir.path() + "/a/b").entryList(QDir::Files), QStringList{"file.json"});
}

TEST(FileIO, ErrorsNameTheFile) {
  QTemporaryDir dir;
  try {
    readFile(dir.path() + "/missing.glimra");
    FAIL();
  } catch (const FileError& error) {
    EXPECT_NE(std::string(error.what()).find("missing.glimra"), std::string::npos);
  }
  QFile blocker(dir.path() + "/blocker");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_THROW(writeFileAtomically(dir.path() + "/blocker/inside.json", "x"), FileError);
  writeFileAtomically(dir.path() + "/big", QByteArray(100, 'x'));
  EXPECT_THROW(readFile(dir.path() + "/big", 99), FileError);
}

TEST(FileIO, ReadsOnlyRegularFilesAndNeverPastTheCap) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("pipe.json");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString real = dir.filePath("real.json");
  writeFileAtomically(real, "{}");
  const QString link = dir.filePath("link.json");
  ASSERT_TRUE(QFile::link(real, link));
  const QString linkToDevice = dir.filePath("zero.json");
  ASSERT_TRUE(QFile::link("/dev/zero", linkToDevice));

  for (const QString& path : {QString("/dev/zero"), linkToDevice, fifo, dir.path()}) {
    SCOPED_TRACE(path.toStdString());
    bool rescued = false;
    const std::string message = testing::callGuardingFifo(
        fifo,
        [&path] {
          const std::string refused = refusalOf([&path] { readFile(path); });
          if (refused != "read") EXPECT_THROW(readJsonFile(path), FileError);
          return refused;
        },
        rescued);
    EXPECT_FALSE(rescued) << "the FIFO was opened";
    EXPECT_NE(message.find("it is not a regular file"), std::string::npos) << message;
  }

  EXPECT_EQ(readFile(link), "{}");
  EXPECT_EQ(readJsonFile(link), json::Value::object());

  // A file of /proc reports no size at all; reading still stops at the cap, and says which file.
  const std::string tooLarge = "Could not open \u201Cstatus\u201D: the file is too large";
  EXPECT_EQ(refusalOf([] { readFile("/proc/self/status", 16); }), tooLarge);
  EXPECT_EQ(refusalOf([] { readJsonFile("/proc/self/status", 16); }), tooLarge);
  EXPECT_FALSE(readFile("/proc/self/status").isEmpty());
}

// The fingerprint taken before a layout is written over reads the file as the readers do: a
// FIFO or a folder put at the path is refused unopened, and the writing goes on.
TEST(FileFingerprint, AFileThatIsNotRegularIsRefusedUnopened) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("Trip.glimra");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& path : {fifo, dir.path()}) {
    SCOPED_TRACE(path.toStdString());
    bool rescued = false;
    const std::string message = testing::callGuardingFifo(
        fifo, [&path] { return refusalOf([&path] { FileFingerprint::of(path); }); }, rescued);
    EXPECT_FALSE(rescued) << "the FIFO was opened";
    EXPECT_NE(message.find("it is not a regular file"), std::string::npos) << message;
  }
}

TEST(FileIO, AFailedWriteSaysWhyAndLeavesTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("layout.json");
  writeFileAtomically(path, "old");
  const auto smallPieces = [](QIODevice& file) {
    for (int i = 0; i < 4096; ++i) file.write("x");
  };
  for (const auto& write : std::vector<std::function<void()>>{
           [&] { writeFileAtomically(path, QByteArray(4096, 'x')); },
           [&] { writeFileAtomically(path, smallPieces); },
       }) {
    std::string message;
    {
      const testing::FileSizeLimit limit(1024);
      try {
        write();
      } catch (const FileError& error) {
        message = error.what();
      }
    }
    EXPECT_EQ(message, "Could not save \u201Clayout.json\u201D: File too large");
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"layout.json"});
  }
}

// A document or package cut short while it is parsed gives an error that names it, never a bus
// error that ends the program with the user's unsaved work; read before the cut, it is whole.
TEST(FileIO, AJsonFileCutShortWhileItIsReadFailsWithItsName) {
  QTemporaryDir dir;
  // Tens of megabytes, as a document with its images holds: long enough to read that the cut
  // falls while it is read.
  std::string text = "{\"stickers\": [";
  for (int i = 0; i < 2000; ++i) {
    text += (i == 0 ? "\"" : ",\"") + std::string(32 << 10, 'A') + "\"";
  }
  text += "]}";
  for (const char* name : {"layout.glimra", "sticker.glim", "library.glimlib"}) {
    SCOPED_TRACE(name);
    const QString path = dir.filePath(name);
    writeFileAtomically(path, QByteArray::fromStdString(text));
    std::optional<std::string> failure;
    json::Value value;
    {
      const testing::ChangeWhenRead cut(path, [](const QByteArray& native) {
        struct stat info {};
        ::stat(native.constData(), &info);
        ::truncate(native.constData(), info.st_size / 2);
      });
      try {
        value = readJsonFile(path);
      } catch (const FileError& error) {
        failure = error.what();
      }
      // The read touched the file, so the cut comes; it may land after the last check.
      ASSERT_TRUE(QTest::qWaitFor([&cut] { return cut.changed(); }, testing::kEventWaitCapMs));
    }
    EXPECT_LT(QFileInfo(path).size(), static_cast<qint64>(text.size())) << "the file was cut";
    if (failure) {
      EXPECT_EQ(*failure, std::string("Could not read \u201C") + name +
                              "\u201D: it changed while it was read");
    } else {
      EXPECT_EQ(value["stickers"].size(), 2000u) << "read whole before the cut";
    }
  }
}

// The text of a large document is given back page by page as it is parsed: every string,
// whatever page it starts or ends on, and whatever follows it, reads as written.
TEST(FileIO, AJsonFileOfLongStringsReadsAsItsText) {
  QTemporaryDir dir;
  std::string text = "{\"images\": [";
  for (int i = 0; i < 7; ++i) {
    // Lengths that fall across the 2 MB pages at other offsets each time.
    std::string image((3 << 19) + i * 40'000 + 3, 'A');
    for (std::size_t at = 0; at < image.size(); at += 4093) image[at] = static_cast<char>('B' + i);
    text += (i == 0 ? "{\"n\": " : ", {\"n\": ") + std::to_string(i) + ", \"data\": \"" + image +
            "\", \"after\": \"t\u00e4il\"}";
  }
  text += "], \"end\": true}";
  const QString path = dir.filePath("layout.glimra");
  writeFileAtomically(path, QByteArray::fromStdString(text));
  EXPECT_EQ(readJsonFile(path), json::parse(text));
}

// A write given up stops at its next piece and leaves nothing, not even its temporary file,
// while the file it would have replaced stays as it was.
TEST(FileIO, AJsonWriteGivenUpStopsAtOnceAndLeavesNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath("layout.json");
  writeFileAtomically(path, "before");
  json::Ordered value = json::Ordered::array();
  for (int i = 0; i < 10000; ++i) value.push_back(std::string(100, 'x'));
  int asked = 0;
  EXPECT_THROW(writeJsonFile(path, std::move(value), [&asked] { return ++asked > 3; }), FileError);
  EXPECT_EQ(asked, 4) << "written on after it was given up";
  EXPECT_EQ(readFile(path), "before");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"layout.json"});
}

TEST(FileIO, WritingOnceReusesTheSameBytesAndNeverOverwrites) {
  QTemporaryDir dir;
  const QString first = writeFileOnce(dir.path(), "id", "png", "one");
  EXPECT_EQ(first, dir.filePath("id.png"));
  EXPECT_EQ(writeFileOnce(dir.path(), "id", "png", "one"), first);
  const QString second = writeFileOnce(dir.path(), "id", "png", "two");
  EXPECT_EQ(second, dir.filePath("id-1.png"));
  EXPECT_EQ(readFile(first), "one");
  EXPECT_EQ(readFile(second), "two");
  EXPECT_EQ(writeFileOnce(dir.path(), "id", "png", "two"), second);

  // Whatever else holds a name is passed over, never followed or replaced.
  ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("link.png")));
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("link-1.png")).constData(), 0600), 0);
  EXPECT_EQ(writeFileOnce(dir.path(), "link", "png", "three"), dir.filePath("link-2.png"));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere")));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 5)
      << "no temporary file is left behind";
}

TEST(AppPaths, FollowXdgAndIgnoreRelativeValues) {
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", "/tmp/xdg-data");
  EXPECT_EQ(applicationDataDirectory(), "/tmp/xdg-data/Glimra");
  qputenv("XDG_DATA_HOME", "relative/path");
  EXPECT_EQ(applicationDataDirectory(), QDir::homePath() + "/.local/share/Glimra");
  qunsetenv("XDG_DATA_HOME");
  EXPECT_EQ(applicationDataDirectory(), QDir::homePath() + "/.local/share/Glimra");
  qputenv("XDG_DATA_HOME", saved);
}

}  // namespace
}  // namespace glimra
