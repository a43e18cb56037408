/*
 * Exercises a settings store that keeps values by key in a JSON file: how it converts kinds, falls
 * back, saves, and copes with a file it cannot read or write. The tests build their stores on a
 * path in a temporary directory, and a second store on the same path shows what reached the disk.
 * Setters change memory at once and the file later, so a test calls waitForWrites() or destroys
 * the store before it looks at the saved result.
 */
#include "platform/user_defaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <vector>

#include "platform/file_io.h"
#include "support/fifo_rescue.h"
#include "support/file_size_limit.h"

namespace glimra {
namespace {

class UserDefaultsTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // The fixture does not create the Glimra folder, so a first save succeeds only if the store
  // makes it.
  QString path() const { return dir.path() + "/Glimra/defaults.json"; }
};

TEST_F(UserDefaultsTest, TypedReadersFallBackOnOtherKinds) {
  UserDefaults defaults(path());
  defaults.setText("margin", "wide");
  defaults.setNumber("count", 3);
  defaults.setBool("flag", true);
  defaults.setBytes("blob", QByteArray("\x01\x02", 2));
  defaults.setValue("list", json::Value::array({1, 2}));
  defaults.setValue("map", json::Value{{"a", 1}});

  EXPECT_EQ(defaults.number("margin"), std::nullopt);
  EXPECT_EQ(defaults.text("margin"), "wide");
  EXPECT_EQ(defaults.number("count"), 3.0);
  EXPECT_EQ(defaults.text("count"), std::nullopt);
  EXPECT_EQ(defaults.boolean("flag"), true);
  // Kinds cross over here: a true flag also reads as the number 1, while the number 3 above does
  // not read as text.
  EXPECT_EQ(defaults.number("flag"), 1.0);
  EXPECT_EQ(defaults.bytes("blob"), QByteArray("\x01\x02", 2));
  EXPECT_EQ(defaults.map("blob"), std::nullopt);
  EXPECT_EQ(defaults.list("list"), json::Value::array({1, 2}));
  EXPECT_EQ(defaults.list("map"), std::nullopt);
  // The extra parentheses keep the macro from splitting its argument at the comma inside the
  // braces.
  EXPECT_EQ(defaults.map("map"), (json::Value{{"a", 1}}));
  EXPECT_EQ(defaults.number("absent"), std::nullopt);
}

TEST_F(UserDefaultsTest, RegisteredDefaultsStandInUntilSetAndAfterRemoval) {
  UserDefaults defaults(path());
  defaults.registerDefaults({{"defaultCutMarginMM", 1.5}});
  EXPECT_EQ(defaults.number("defaultCutMarginMM"), 1.5);
  defaults.setNumber("defaultCutMarginMM", 3);
  EXPECT_EQ(defaults.number("defaultCutMarginMM"), 3.0);
  defaults.remove("defaultCutMarginMM");
  EXPECT_EQ(defaults.number("defaultCutMarginMM"), 1.5);
  // Assigning null counts as removal, so the registered 1.5 shows again instead of a missing
  // value.
  defaults.setValue("defaultCutMarginMM", nullptr);
  EXPECT_EQ(defaults.number("defaultCutMarginMM"), 1.5);
}

TEST_F(UserDefaultsTest, PersistsCompactAndSurvivesACorruptFile) {
  {
    UserDefaults defaults(path());
    defaults.registerDefaults({{"registered", true}});
    defaults.setText("name", "Glimra");
  }
  // The exact bytes matter: no spaces, and no "registered" key, since registered defaults are
  // never saved. Nothing waits for the write here, so destroying the store must finish it.
  EXPECT_EQ(readFile(path()), R"({"name":"Glimra"})");
  EXPECT_EQ(UserDefaults(path()).text("name"), "Glimra");

  writeFileAtomically(path(), "{not json");
  UserDefaults recovered(path());
  EXPECT_EQ(recovered.text("name"), std::nullopt);
  // A store that began from broken JSON starts empty but must still be able to save over it.
  recovered.setBool("fresh", true);
  recovered.waitForWrites();
  EXPECT_EQ(UserDefaults(path()).boolean("fresh"), true);
}

TEST_F(UserDefaultsTest, ASettingsFileThatIsNoRegularFileIsIgnored) {
  ASSERT_TRUE(QDir().mkpath(dir.path() + "/Glimra"));
  // Opening a FIFO to read blocks until a writer appears, so a store that opened it would hang at
  // startup.
  ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
  bool rescued = false;
  ::testing::internal::CaptureStdout();
  const auto name = testing::callGuardingFifo(
      path(), [this] { return UserDefaults(path()).text("name"); }, rescued);
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(rescued) << "the FIFO was opened";
  EXPECT_EQ(name, std::nullopt);
  EXPECT_NE(log.find("Ignoring unreadable settings file: Could not open"), std::string::npos)
      << log;
}

TEST_F(UserDefaultsTest, AFailedSaveLogsWhyAndKeepsTheSavedSettings) {
  UserDefaults defaults(path());
  defaults.setText("name", "Glimra");
  defaults.waitForWrites();
  std::string log;
  {
    // The 4096 characters of "notes" cannot fit under this limit, while "name" was saved before it
    // applied.
    const testing::FileSizeLimit limit(1024);
    ::testing::internal::CaptureStdout();
    defaults.setText("notes", std::string(4096, 'x'));
    defaults.waitForWrites();
    log = ::testing::internal::GetCapturedStdout();
  }
  EXPECT_EQ(log, "[Glimra] Could not save \u201Cdefaults.json\u201D: File too large\n");
  EXPECT_EQ(defaults.text("notes"), std::string(4096, 'x')) << "kept in memory for this run";
  // The failed save leaves the earlier file whole, so a new store finds "name" but not "notes".
  EXPECT_EQ(UserDefaults(path()).text("name"), "Glimra");
  EXPECT_EQ(UserDefaults(path()).text("notes"), std::nullopt);
}

// A sync of the settings' file, seconds on a slow disk, never holds the thread that sets a
// value: the file is written on a thread of its own, the value is read at once, and the changes
// made while a write is held up are written together once it ends.
TEST_F(UserDefaultsTest, WritesOnAThreadOfItsOwnAndCatchesUpWithTheNewest) {
  QSemaphore begun;
  QSemaphore held;
  std::atomic<bool> onCaller = false;
  std::atomic<int> writes = 0;
  const QThread* const caller = QThread::currentThread();
  // This writer stands in for the real save: `begun` tells the test that a write has started, and
  // `held` keeps it there until a permit comes.
  UserDefaults defaults(path(), [&](const QString& file, const QByteArray& bytes) {
    if (QThread::currentThread() == caller) onCaller = true;
    begun.release();
    held.acquire();
    ++writes;
    writeFileAtomically(file, bytes);
  });
  defaults.setText("name", "Glimra");
  QCoreApplication::processEvents();  // the turn ends: its changes are written
  begun.acquire();                    // the write is under way, and held
  defaults.setNumber("count", 1);
  defaults.setNumber("count", 2);
  EXPECT_EQ(defaults.number("count"), 2.0) << "read at once";
  EXPECT_EQ(UserDefaults(path()).text("name"), std::nullopt) << "the first write is held";

  // One permit is for the held write of "name", the other for the single write that carries count
  // 2. A separate write for count 1 would need a third permit and block the wait below.
  held.release(2);
  defaults.waitForWrites();
  EXPECT_FALSE(onCaller);
  EXPECT_EQ(writes, 2) << "the changes made meanwhile are written once";
  EXPECT_EQ(UserDefaults(path()).number("count"), 2.0);
  EXPECT_EQ(UserDefaults(path()).text("name"), "Glimra");
}

// Values are not compared first: setting 1 over 1 and removing "b", which was never set, are both
// announced.
TEST_F(UserDefaultsTest, AnnouncesEveryAssignmentOfItsKey) {
  UserDefaults defaults(path());
  QSignalSpy spy(&defaults, &UserDefaults::changed);
  defaults.setNumber("a", 1);
  defaults.setNumber("a", 1);
  defaults.remove("b");
  ASSERT_EQ(spy.count(), 3);
  EXPECT_EQ(spy[0][0].toString(), "a");
  EXPECT_EQ(spy[1][0].toString(), "a");
  EXPECT_EQ(spy[2][0].toString(), "b");
}

}  // namespace
}  // namespace glimra
