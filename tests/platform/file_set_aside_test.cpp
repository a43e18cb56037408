#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/dated_file_name.h"
#include "platform/file_io.h"
#include "platform/file_set_aside.h"
#include "platform/owned_file.h"

namespace glimra {
namespace {

// A file moved aside keeps its name, cut short on a letter's boundary when the date would take
// the name past what a file system takes, so that a long name can still be kept: the stem, or
// an extension too long to leave room for the date; a file with no extension gets none.
TEST(FileSetAside, KeepsTheNameWithinWhatAFileSystemTakes) {
  const QString cjk80 = QString(80, QChar(0x6F22));                            // 240 bytes
  const QString emoji60 = QString::fromUtf8("\xF0\x9F\x8C\xB8").repeated(60);  // 240 bytes
  struct Case {
    const char* name;
    QString stem;
    QString suffix;
  };
  const Case cases[] = {
      {"a short name", "ok", "glimra"},
      {"80 CJK letters", cjk80, "glimra"},
      {"letters of four bytes", emoji60, "glimra"},
      {"no extension", cjk80, ""},
      {"an extension of 240 letters", "x", QString(240, QChar('a'))},
      {"an extension of four-byte letters", "x", "ab" + emoji60},  // 242 bytes
      {"a long stem and a long extension", cjk80.left(40), QString(130, QChar('a'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    const QString file =
        folder.filePath(c.suffix.isEmpty() ? c.stem : c.stem + QLatin1Char('.') + c.suffix);
    writeFileAtomically(file, "theirs");
    const std::optional<QString> aside = setFileAside(file);
    ASSERT_TRUE(aside);
    EXPECT_EQ(readFile(*aside), "theirs");
    EXPECT_FALSE(QFileInfo::exists(file));
    const QString name = QFileInfo(*aside).fileName();
    EXPECT_LE(name.toUtf8().size(), kMaxFileNameBytes);
    EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name) << "a letter cut in two";
    EXPECT_TRUE(name.startsWith(c.stem.left(10)));
    const QString suffix = QFileInfo(*aside).suffix();
    EXPECT_EQ(!suffix.isEmpty() && c.suffix.startsWith(suffix), !c.suffix.isEmpty());
    // The same name again in the same second: a number of its own, as long at most.
    writeFileAtomically(file, "theirs again");
    const std::optional<QString> again = setFileAside(file);
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *aside);
    EXPECT_LE(QFileInfo(*again).fileName().toUtf8().size(), kMaxFileNameBytes);
  }
}

// A file reached through a symbolic link (a synced folder linked in) is kept beside the file
// the link leads to, and the link stays, so the write that follows goes through it.
TEST(FileSetAside, ALinkStaysAndTheFileItLeadsToIsKeptBesideItself) {
  QTemporaryDir folder;
  ASSERT_TRUE(QDir(folder.path()).mkpath("synced"));
  const QString target = folder.filePath("synced/real.glimra");
  const QString link = folder.filePath("ok.glimra");
  writeFileAtomically(target, "theirs");
  ASSERT_TRUE(QFile::link("synced/real.glimra", link));

  const std::optional<QString> aside = setFileAside(link);
  ASSERT_TRUE(aside);
  EXPECT_EQ(QFileInfo(*aside).absolutePath(), QFileInfo(target).absolutePath());
  EXPECT_TRUE(QFileInfo(*aside).fileName().startsWith("real "));
  EXPECT_FALSE(QFileInfo(*aside).isSymLink());
  EXPECT_EQ(readFile(*aside), "theirs");
  EXPECT_TRUE(QFileInfo(link).isSymLink());

  writeFileAtomically(link, "ours");
  EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the write replaced the link";
  EXPECT_EQ(readFile(target), "ours");
}

// A dated name is chosen before the file is renamed to it, seconds before when a large file is
// written under a temporary name first: whatever takes the name meanwhile (another program's
// file, a link that leads nowhere, a folder, a file set aside in the same second) stays as it
// is, and the file takes the next number free.
TEST(DatedRename, ANameTakenAfterItWasChosenIsPassedOverNotReplaced) {
  QTemporaryDir folder;
  const QString stamp = "2026-12-15 16.21.40";
  const auto dated = [&](int attempt) {
    return folder.filePath(datedFileName("Trip", stamp, attempt, "glimra"));
  };
  const QString staged = folder.filePath(".glimra-trip.part");
  writeFileAtomically(staged, "ours");
  const QString chosen = dated(1);
  ASSERT_FALSE(QFileInfo::exists(chosen));

  writeFileAtomically(chosen, "theirs");
  ASSERT_TRUE(QFile::link("nowhere", dated(2)));
  ASSERT_TRUE(QDir(folder.path()).mkdir(QFileInfo(dated(3)).fileName()));
  EXPECT_FALSE(renameWithoutReplacing(staged, chosen));
  const std::optional<QString> renamed =
      renameToDatedName(staged, folder.path(), "Trip", stamp, "glimra");

  ASSERT_TRUE(renamed);
  EXPECT_EQ(*renamed, dated(4));
  EXPECT_EQ(readFile(*renamed), "ours");
  EXPECT_FALSE(QFileInfo::exists(staged));
  EXPECT_EQ(readFile(chosen), "theirs");
  EXPECT_EQ(QFileInfo(dated(2)).symLinkTarget(), folder.filePath("nowhere"));
  EXPECT_TRUE(QFileInfo(dated(3)).isDir());
  // A file that is not there is an error of its own, not a name taken.
  EXPECT_THROW(renameToDatedName(staged, folder.path(), "Trip", stamp, "glimra"), FileError);
}

// A save puts its file in place by swapping names with what is there: a folder that took the
// file's name is swapped back and the save refused, as a rename would be, with the folder and
// what it holds where they were and nothing of the save left behind.
TEST(OwnedFile, AFolderAtTheNameIsSwappedBackAndTheSaveRefused) {
  QTemporaryDir folder;
  const QString file = folder.filePath("a.glimra");
  OwnedFile owned;
  writeFileAtomically(file, "ours");
  owned.knowAsItIs(file);
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QDir(folder.path()).mkpath("a.glimra"));
  writeFileAtomically(folder.filePath("a.glimra/inside"), "theirs");

  std::optional<QString> keptAside;
  try {
    writeFileAtomically(file, "ours again", owned.placing(file, keptAside));
    ADD_FAILURE() << "saved";
  } catch (const FileError& error) {
    EXPECT_EQ(std::string(error.what()), "Could not save \u201Ca.glimra\u201D: Is a directory");
  }
  EXPECT_FALSE(keptAside);
  EXPECT_TRUE(QFileInfo(file).isDir());
  EXPECT_EQ(readFile(folder.filePath("a.glimra/inside")), "theirs");
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"a.glimra"});
}

}  // namespace
}  // namespace glimra
