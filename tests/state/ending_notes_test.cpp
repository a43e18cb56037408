#include "state/ending_notes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <atomic>

#include "platform/file_io.h"
#include "platform/reserved_file.h"
#include "platform/user_defaults.h"

namespace glimra {
namespace {

// At start, the notes the last run could leave only in the file held ready join the settings,
// and the file is blanked and made ready again without a sync on the calling thread: those syncs
// kept a first start's window black on a slow disk. The file is blanked only once the settings'
// file holds the notes, and an ending's keep finds it ready.
TEST(EndingNotesTest, TakenUpWithoutASyncOnTheCallingThread) {
  QTemporaryDir folder;
  const ReservedFile reserved(EndingNotes::reservedPath());
  ASSERT_TRUE(reserved.reserve());
  ASSERT_TRUE(reserved.write(R"({"recoveredLayout":{"path":"/kept.glimra"}})"));
  QSemaphore held;
  std::atomic<bool> blankedFirst = false;
  UserDefaults defaults(folder.filePath("defaults.json"),
                        [&](const QString& path, const QByteArray& bytes) {
                          held.acquire();
                          if (reserved.read().isEmpty()) blankedFirst = true;
                          writeFileAtomically(path, bytes);
                        });

  EndingNotes::takeUp(defaults);
  const std::optional<json::Value> note = defaults.object(EndingNotes::kRecoveredLayoutKey);
  ASSERT_TRUE(note) << "taken up at once";
  EXPECT_EQ(note->value("path", ""), "/kept.glimra");
  EXPECT_FALSE(reserved.read().isEmpty()) << "kept until the settings' file holds the notes";

  held.release();
  EXPECT_TRUE(EndingNotes::keep(defaults)) << "the settings' file holds every note";
  EXPECT_FALSE(blankedFirst);
  EXPECT_TRUE(reserved.read().isEmpty());
  EXPECT_EQ(QFile(reserved.path()).size(), ReservedFile::kSize) << "ready for the ending";
  QFile::remove(reserved.path());
}

// The ending notes that the library's changes may be missing before it waits for their write,
// and forgets it once the write ends. When the settings could not take the first note (a full
// home folder) but take the second keep's, the file held ready, which the next start prefers,
// must not keep the first.
TEST(EndingNotesTest, ANoteForgottenLaterIsNotTakenUpFromTheFileHeldReady) {
  QTemporaryDir folder;
  const ReservedFile reserved(EndingNotes::reservedPath());
  ASSERT_TRUE(reserved.reserve());
  std::atomic<bool> full = true;
  UserDefaults defaults(folder.filePath("defaults.json"),
                        [&](const QString& path, const QByteArray& bytes) {
                          if (full) throw FileError("No space left on device");
                          writeFileAtomically(path, bytes);
                        });

  EndingNotes::noteLibraryBeingSaved(defaults);
  ASSERT_TRUE(EndingNotes::keep(defaults));
  ASSERT_TRUE(reserved.read().contains("whileSaving")) << "the first note was kept nowhere";
  full = false;
  EndingNotes::forgetUnsavedLibrary(defaults);
  EXPECT_TRUE(EndingNotes::keep(defaults));

  UserDefaults next(folder.filePath("defaults.json"));
  EndingNotes::takeUp(next);
  EXPECT_FALSE(EndingNotes::takeUnsavedLibrary(next)) << "the next start tells of a saved library";
  next.waitForWrites();
  QFile::remove(reserved.path());
}

}  // namespace
}  // namespace glimra
