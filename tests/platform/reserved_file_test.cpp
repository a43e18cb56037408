#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/file_io.h"
#include "platform/reserved_file.h"

namespace glimra {
namespace {

// A symbolic link put where the reserved file goes is never followed: reading it finds no
// notes, writing through it is refused, and reserving replaces the link with a file of its
// own. What the link led to keeps every byte.
TEST(ReservedFile, ASymbolicLinkInItsPlaceIsNeverFollowed) {
  QTemporaryDir folder;
  const QString target = folder.filePath("precious.txt");
  // At the reserved size, blank but for its start: what a followed link would take as notes.
  QByteArray precious = "{\"recoveredLayout\": {}}";
  precious.append(QByteArray(ReservedFile::kSize - precious.size(), ' '));
  {
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(precious);
  }
  const ReservedFile reserved(folder.filePath("Ending Notes.json"));
  ASSERT_TRUE(QFile::link(target, reserved.path()));

  EXPECT_TRUE(reserved.read().isEmpty()) << "read through the link";
  EXPECT_FALSE(reserved.write("{\"note\": 1}")) << "written through the link";
  EXPECT_EQ(readFile(target), precious);

  ASSERT_TRUE(reserved.reserve());
  EXPECT_FALSE(QFileInfo(reserved.path()).isSymLink());
  EXPECT_TRUE(reserved.write("{\"note\": 1}"));
  EXPECT_EQ(reserved.read(), "{\"note\": 1}");
  EXPECT_EQ(readFile(target), precious);
}

}  // namespace
}  // namespace glimra
