#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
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
// whether it is a second name or a copy; a file changed since is kept again. A copy stopped as
// the process ends leaves nothing.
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
    // The process ending stops a copy, which leaves nothing behind.
    CancelToken ending;
    ending.cancel();
    EXPECT_EQ(keepCopyAside(trip, ending).has_value(), links);
    EXPECT_EQ(keptBeside(folder).size(), links ? 2 : 1);
    EXPECT_TRUE(stagedFilesIn(folder.path()).isEmpty()) << "no temporary file left";
    const std::optional<KeptCopy> changed = keepCopyAside(trip);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->keptBefore, links);
    EXPECT_EQ(keptBeside(folder).size(), 2);
    EXPECT_EQ(FileStamp::at(changed->path), FileStamp::at(trip)) << "the copy has its time";
  }
}

// Where a file system keeps time in coarse steps (FAT, exFAT), another program's file of the
// same size written within the step of a save has that save's stamp: its digest tells it apart,
// read from the file taken out of the name, whether names are swapped in one step or not. A
// version renamed in while that digest is read is not written over either: the next save keeps
// it. The file as known, touched or not, is simply saved over.
TEST(OwnedFile, AVersionTheStampCannotTellApartIsJudgedByWhatWasTakenAside) {
  struct Case {
    const char* name;
    // Done to the file as known, at the same whole second, before the save.
    std::function<void(const QString& trip)> before;
    bool duringDigest;  // "theirs" renamed in while the file taken is read
    QStringList kept;
  };
  const auto atSecond = [](const QString& file, long second) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {second, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
  };
  const Case cases[] = {
      {"another program's file of the same size and time",
       [&](const QString& trip) {
         writeFileAtomically(trip, QByteArray("othr"));
         atSecond(trip, 1'700'000'000);
       },
       false,
       {"othr"}},
      {"the file as known", [](const QString&) {}, false, {}},
      {"the file as known, touched",
       [&](const QString& trip) { atSecond(trip, 1'700'000'002); },
       false,
       {}},
      {"the file as known, touched, and theirs renamed in while it is read",
       [&](const QString& trip) { atSecond(trip, 1'700'000'002); },
       true,
       {"theirs"}},
  };
  for (const bool swaps : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (swaps ? "" : ", on a stick"));
      QTemporaryDir folder;
      std::optional<RefusedRenames> stick;
      if (!swaps) stick.emplace(folder.path());
      const QString trip = folder.filePath("Trip.glimra");
      writeFileAtomically(trip, QByteArray("ours"));
      atSecond(trip, 1'700'000'000);
      OwnedFile owned;
      owned.knowAsItIs(trip);
      c.before(trip);
      if (c.duringDigest) {
        owned.atMoments({.whileDigestRead = [&] {
          writeFileAtomically(folder.filePath("incoming"), QByteArray("theirs"));
          ASSERT_EQ(std::rename(QFile::encodeName(folder.filePath("incoming")).constData(),
                                QFile::encodeName(trip).constData()),
                    0);
        }});
      }
      QStringList kept;
      for (const QByteArray& saved : {QByteArray("saved"), QByteArray("saved again")}) {
        std::optional<QString> aside;
        const FileStamp written = writeFileAtomically(trip, saved, owned.placing(trip, aside));
        owned.atMoments({});
        FileFingerprint::Digest digest;
        digest.add(saved.constData(), static_cast<std::size_t>(saved.size()));
        owned.know(trip, FileFingerprint{written, digest.value()});
        if (aside) kept.append(QString::fromUtf8(bytesOf(*aside)));
      }
      EXPECT_EQ(kept, c.kept);
      EXPECT_EQ(keptBeside(folder).size(), c.kept.size());
      EXPECT_EQ(bytesOf(trip), "saved again");
      EXPECT_TRUE(stagedFilesIn(folder.path()).isEmpty()) << "no temporary file left";
    }
  }
}

}  // namespace
}  // namespace glimra
