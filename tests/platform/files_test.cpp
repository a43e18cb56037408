#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/app_paths.h"
#include "platform/file_io.h"

namespace glimra {
namespace {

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
