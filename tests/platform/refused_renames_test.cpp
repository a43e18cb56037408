#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>

#include "platform/file_fingerprint.h"
#include "platform/file_io.h"
#include "platform/file_set_aside.h"
#include "platform/owned_file.h"
#include "support/refused_renames.h"

namespace glimra {
namespace {

using testing::RefusedRenames;

QByteArray bytesOf(const QString& file) {
  QFile opened(file);
  return opened.open(QIODevice::ReadOnly) ? opened.readAll() : QByteArray();
}

// The files given a dated name beside "Trip.glimra".
QStringList keptBeside(const QTemporaryDir& folder) {
  return QDir(folder.path()).entryList({"Trip *.glimra"}, QDir::Files, QDir::Name);
}

// On a stick or share mounted through FUSE, which refuses renameat2's flags and links alike
// (as EINVAL or EPERM), the file's owner falls back to a look and a plain rename rather than
// refusing to save: a name is still taken only while free, a file whose own was moved away is
// written, another program's version is kept under a dated name, and a copy kept whole takes
// its dated name too.
TEST(RefusedRenames, WhereFlagsAndLinksAreRefusedALookAndAPlainRenameStandIn) {
  for (const int refusal : {EINVAL, EPERM}) {
    SCOPED_TRACE(refusal == EINVAL ? "EINVAL" : "EPERM");
    QTemporaryDir folder;
    const RefusedRenames stick(folder.path(), refusal);
    const QString trip = folder.filePath("Trip.glimra");

    // A name taken only while free.
    const QString staged = folder.filePath("staged");
    writeFileAtomically(staged, QByteArray("ours"));
    writeFileAtomically(trip, QByteArray("theirs"));
    EXPECT_FALSE(renameWithoutReplacing(staged, trip));
    EXPECT_EQ(bytesOf(trip), "theirs");
    EXPECT_TRUE(renameWithoutReplacing(staged, folder.filePath("free")));
    EXPECT_EQ(bytesOf(folder.filePath("free")), "ours");
    EXPECT_FALSE(QFileInfo::exists(staged));
    // A copy made again from a library or layout takes a free name, the next one where another
    // file holds its own.
    const QString photo = writeFileOnce(folder.path(), "photo", "jpg", QByteArray("photo"));
    EXPECT_EQ(photo, folder.filePath("photo.jpg"));
    EXPECT_EQ(writeFileOnce(folder.path(), "photo", "jpg", QByteArray("photo")), photo);
    EXPECT_EQ(writeFileOnce(folder.path(), "photo", "jpg", QByteArray("other")),
              folder.filePath("photo-1.jpg"));
    EXPECT_EQ(bytesOf(photo), "photo");

    // The file as known, moved away in its folder: saved all the same.
    OwnedFile owned;
    owned.know(trip, FileFingerprint::of(trip));
    ASSERT_TRUE(QFile::rename(trip, folder.filePath("moved.glimra")));
    std::optional<QString> aside;
    EXPECT_NO_THROW(writeFileAtomically(trip, QByteArray("saved"), owned.placing(trip, aside)));
    EXPECT_EQ(bytesOf(trip), "saved");
    EXPECT_FALSE(aside);

    // Another program's version, kept under a dated name, and saved over.
    owned.know(trip, FileFingerprint::of(trip));
    writeFileAtomically(trip, QByteArray("another program's"));
    EXPECT_NO_THROW(
        writeFileAtomically(trip, QByteArray("saved again"), owned.placing(trip, aside)));
    ASSERT_TRUE(aside);
    EXPECT_EQ(bytesOf(*aside), "another program's");
    EXPECT_EQ(bytesOf(trip), "saved again");

    // A copy kept whole beside it takes its dated name; once per version of the file.
    QFile::remove(*aside);
    const std::optional<KeptCopy> copy = keepCopyAside(trip);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->keptBefore);
    EXPECT_EQ(bytesOf(copy->path), "saved again");
    EXPECT_EQ(bytesOf(trip), "saved again");
    const std::optional<KeptCopy> again = keepCopyAside(trip);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->keptBefore);
    EXPECT_EQ(again->path, copy->path);
    EXPECT_EQ(keptBeside(folder), QStringList{QFileInfo(copy->path).fileName()});
    EXPECT_TRUE(stagedFilesIn(folder.path()).isEmpty()) << "no temporary file left";
  }
}

// A file kept whole before it is rewritten without what could not be read (a library with
// bytes after it) is kept once per version: a later start that finds the file as it was, which
// nothing could rewrite since (a read-only file), finds that copy rather than making one more,
// whether it is a second name or a copy; a file changed since is kept again.
TEST(RefusedRenames, AFileIsKeptWholeOncePerVersion) {
  for (const bool links : {true, false}) {
    SCOPED_TRACE(links ? "a second name" : "a copy");
    QTemporaryDir folder;
    std::optional<RefusedRenames> stick;
    if (!links) stick.emplace(folder.path());
    const QString trip = folder.filePath("Trip.glimra");
    writeFileAtomically(trip, QByteArray("library and more"));
    ::chmod(QFile::encodeName(trip).constData(), 0444);
    std::optional<QString> first;
    for (int start = 0; start < 3; ++start) {
      const std::optional<KeptCopy> kept = keepCopyAside(trip);
      ASSERT_TRUE(kept);
      EXPECT_EQ(kept->keptBefore, start > 0);
      if (!first) first = kept->path;
      EXPECT_EQ(kept->path, *first);
    }
    EXPECT_EQ(keptBeside(folder).size(), 1);
    EXPECT_EQ(bytesOf(*first), "library and more");
    EXPECT_FALSE(mayBeRewritten(trip)) << "read-only";

    ::chmod(QFile::encodeName(trip).constData(), 0644);
    writeFileAtomically(trip, QByteArray("another version"));
    const std::optional<KeptCopy> changed = keepCopyAside(trip);
    ASSERT_TRUE(changed);
    EXPECT_FALSE(changed->keptBefore);
    EXPECT_EQ(keptBeside(folder).size(), 2);
  }
}

}  // namespace
}  // namespace glimra
