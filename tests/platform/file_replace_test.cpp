#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/file_io.h"

namespace glimra {
namespace {

struct Writer {
  const char* name;
  std::function<void(const QString& path, const QByteArray& bytes)> write;
};

// Both ways a save replaces a file; the set also writes a neighbour first, which must not be
// placed when the file after it cannot be.
std::vector<Writer> writers(const QString& neighbour) {
  return {
      {"one file",
       [](const QString& path, const QByteArray& bytes) { writeFileAtomically(path, bytes); }},
      {"a set",
       [neighbour](const QString& path, const QByteArray& bytes) {
         writeFileSetAtomically({{neighbour, "neighbour"}, {path, bytes}});
       }},
  };
}

struct stat statOf(const QString& path) {
  struct stat info {};
  EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
  return info;
}

void setMode(const QString& path, mode_t mode) {
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// A group other than the file's that this process may give it, or the file's own when there
// is none (then the group is not shown to be kept, only not to be lost).
gid_t anotherGroupFor(const QString& path) {
  const gid_t own = statOf(path).st_gid;
  if (::geteuid() == 0) return own == 65534 ? 65533 : 65534;
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
  groups.resize(static_cast<std::size_t>(
      std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
  for (const gid_t group : groups) {
    if (group != own) return group;
  }
  return own;
}

std::string modeText(mode_t mode) {
  return QString::number(mode & 07777, 8).toStdString();
}

// A file written over keeps who may read and write it: a private file stays private, a file
// shared with a group stays shared with that group, also when it is reached through a link,
// which stays a link. A new file is made as any other the user makes.
TEST(FileReplace, AReplacedFileKeepsItsPermissionsAndGroup) {
  const struct Case {
    const char* name;
    mode_t mode;
    bool throughLink;
  } cases[] = {
      {"private", 0600, false},
      {"shared with the group", 0660, false},
      {"read by everyone, written by the owner", 0604, false},
      {"read by the group, through a link", 0640, true},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    for (const Writer& writer : writers(dir.filePath("neighbour"))) {
      SCOPED_TRACE(std::string(c.name) + ", " + writer.name);
      const QString file = dir.filePath(QStringLiteral("real-%1.glimra").arg(writer.name));
      writeFileAtomically(file, "old");
      setMode(file, c.mode);
      const gid_t group = anotherGroupFor(file);
      ASSERT_EQ(::chown(QFile::encodeName(file).constData(), static_cast<uid_t>(-1), group), 0);
      QString named = file;
      if (c.throughLink) {
        named = dir.filePath(QStringLiteral("link-%1.glimra").arg(writer.name));
        ASSERT_TRUE(QFile::link(file, named));
      }

      writer.write(named, "new");

      EXPECT_EQ(readFile(file), "new");
      EXPECT_EQ(modeText(statOf(file).st_mode), modeText(c.mode));
      EXPECT_EQ(statOf(file).st_gid, group);
      if (c.throughLink) EXPECT_TRUE(QFileInfo(named).isSymLink()) << "the link stays";
    }
  }

  QTemporaryDir dir;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  for (const Writer& writer : writers(dir.filePath("neighbour"))) {
    SCOPED_TRACE(writer.name);
    const QString file = dir.filePath(QStringLiteral("new-%1.glimra").arg(writer.name));
    writer.write(file, "new");
    EXPECT_EQ(modeText(statOf(file).st_mode), modeText(0666 & ~mask));
  }
}

// The temporary file takes no room from the name: a file whose name is as long as a file
// system allows is written over too.
TEST(FileReplace, AFileOfTheLongestNameIsWrittenOver) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QString(248, QLatin1Char('a')) + ".glimra");
  for (const Writer& writer : writers(dir.filePath("neighbour"))) {
    SCOPED_TRACE(writer.name);
    writer.write(file, "old");
    writer.write(file, writer.name);
    EXPECT_EQ(readFile(file), writer.name);
  }
}

// A file its owner may not write (made read-only on purpose) is not written over, whoever the
// process runs as: the write fails, says why and leaves the file, and with it the whole set,
// as it was.
TEST(FileReplace, AReadOnlyFileIsNotWrittenOver) {
  for (const mode_t mode : {mode_t{0444}, mode_t{0400}, mode_t{0464}}) {
    QTemporaryDir dir;
    const QString neighbour = dir.filePath("neighbour");
    for (const Writer& writer : writers(neighbour)) {
      SCOPED_TRACE(modeText(mode) + ", " + writer.name);
      const QString file = dir.filePath("layout.glimra");
      writeFileAtomically(file, "old");
      setMode(file, mode);
      std::string message;
      try {
        writer.write(file, "new");
      } catch (const FileError& error) {
        message = error.what();
      }
      EXPECT_EQ(message, "Could not save \u201Clayout.glimra\u201D: the file is read-only");
      EXPECT_EQ(readFile(file), "old");
      EXPECT_EQ(modeText(statOf(file).st_mode), modeText(mode));
      EXPECT_FALSE(QFileInfo::exists(neighbour)) << "nothing of the set was placed";
      EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                QStringList{"layout.glimra"})
          << "no temporary file is left behind";
      setMode(file, 0600);
      ASSERT_TRUE(QFile::remove(file));
    }
  }
}

// A save cut off by a kill leaves its temporary file beside the file it was writing, where
// nothing can place it: the next run's write of that file removes it. What another file's write
// left stays, and so does one this run wrote, which may still be under way.
TEST(FileReplace, AWriteRemovesWhatAnEarlierRunsCutOffWriteOfTheSameFileLeft) {
  QTemporaryDir dir;
  const QString file = dir.filePath("Trip.glimra");
  const QString earlier = stagedFileName(file);
  const QString another = stagedFileName(dir.filePath("Other.glimra"));
  const QString thisRun = stagedFileName(file);
  for (const QString& left : {earlier, another, thisRun}) {
    QFile half(left);
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write("{\"placements\": [");
    half.flush();
    if (left != thisRun) {
      ASSERT_TRUE(half.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                   QFileDevice::FileModificationTime));
    }
  }
  writeFileAtomically(file, [](QIODevice& device) { device.write("new"); });
  EXPECT_EQ(readFile(file), "new");
  EXPECT_FALSE(QFileInfo::exists(earlier));
  EXPECT_TRUE(QFileInfo::exists(another));
  EXPECT_TRUE(QFileInfo::exists(thisRun));
}

}  // namespace
}  // namespace glimra
