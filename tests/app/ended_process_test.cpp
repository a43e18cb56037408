#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <optional>

#include "model/session_document.h"
#include "platform/file_io.h"
#include "platform/user_defaults.h"
#include "support/event_wait.h"
#include "support/file_size_limit.h"

namespace glimra::testing {
namespace {

// The built application in a home of its own, ended by a real SIGTERM as a desktop that logs
// out ends it. The run before left a layout kept: the application opens it at start as the
// layout "Trip" with unsaved changes, which gives it something to save or keep.
class EndedApplication : public ::testing::Test {
 protected:
  QTemporaryDir home;
  QProcess process;

  QString trips() const { return home.filePath("Trips"); }
  QString trip() const { return home.filePath("Trips/Trip.glimra"); }
  QString keptFolder() const { return home.filePath("data/Glimra/Recovered Layouts"); }
  QString kept() const { return keptFolder() + "/Trip 2026-01-02 10.00.00.glimra"; }
  QString defaultsPath() const { return home.filePath("config/Glimra/defaults.json"); }

  // A JPEG of noise: bytes that take a while to save.
  static QByteArray noiseJPEG(int side, quint32 seed) {
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < side; ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < side; ++x) line[x] = random.generate() | 0xFF000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
  }

  // Trip.glimra with one placement of each of `photos` stickers of noise `side` pixels square,
  // and the kept copy with one placement more, noted as the run before notes it.
  void leaveKeptLayout(int photos, int side, bool autoSave) {
    SessionDocument document;
    document.documentID = Uuid::random();
    document.settings = SheetSettings::makeForNewDocument();
    document.previewPNGData = noiseJPEG(8, 1);
    for (int i = 0; i < photos; ++i) {
      SessionStickerAsset asset;
      asset.id = Uuid::random();
      asset.name = "Photo " + std::to_string(i);
      asset.imageFileExtension = "jpg";
      asset.imageData = noiseJPEG(side, static_cast<quint32>(i + 2));
      document.stickers.push_back(asset);
      Placement placement;
      placement.id = Uuid::random();
      placement.stickerID = asset.id;
      placement.position = {100.0 + 30 * i, 100};
      placement.size = {60, 60};
      document.placements.push_back(placement);
    }
    ASSERT_TRUE(QDir().mkpath(trips()));
    document.write(trip());
    Placement more = document.placements.front();
    more.id = Uuid::random();
    more.position = {400, 400};
    document.placements.push_back(more);
    document.write(kept());
    UserDefaults defaults(defaultsPath());
    defaults.setBool("autoSave", autoSave);
    json::Value note = json::Value::object();
    note["title"] = "Trip";
    note["documentURL"] = trip().toStdString();
    note["path"] = kept().toStdString();
    defaults.setValue("recoveredLayout", std::move(note));
  }

  std::optional<json::Value> note() const {
    return UserDefaults(defaultsPath()).object("recoveredLayout");
  }

  // `heldKeepStep`, when given, holds the keep at that step (see held_keep.cpp) until the
  // process is killed.
  void start(const QString& heldKeepStep = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!heldKeepStep.isEmpty()) {
      environment.insert("LD_PRELOAD", QStringLiteral(GLIMRA_HELD_KEEP));
      environment.insert("GLIMRA_HELD_KEEP_FOLDER", keptFolder());
      environment.insert("GLIMRA_HELD_KEEP_STEP", heldKeepStep);
    }
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_STATE_HOME", home.filePath("state"));
    environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("GLIMRA_INSTANCE_SOCKET",
                       "glimra-test-" + QUuid::createUuid().toString(QUuid::Id128));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(GLIMRA_EXECUTABLE), {});
    ASSERT_TRUE(process.waitForStarted());
  }

  // Polls `done` every millisecond; whether it held before the cap.
  bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
      if (waited.elapsed() > kEventWaitCapMs || process.state() == QProcess::NotRunning) {
        return false;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
  }

  // The application has the kept layout open: it forgets the note only then.
  bool waitForReopen() {
    return waitFor([this] { return !note(); });
  }

  // A file of the `folder` other than the layout's own, which is also read to be known before
  // a save writes over it, is open in the application: a save is writing there.
  bool writesIn(const QString& folder) const {
    const QString descriptors = QStringLiteral("/proc/%1/fd").arg(process.processId());
    const QByteArray prefix = QFile::encodeName(folder + '/');
    for (const QString& name :
         QDir(descriptors).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
      char target[4096];
      const ssize_t length = ::readlink(QFile::encodeName(descriptors + '/' + name).constData(),
                                        target, sizeof target);
      const QByteArray file(target, std::max<ssize_t>(length, 0));
      if (file.startsWith(prefix) && file != QFile::encodeName(trip())) return true;
    }
    return false;
  }

  // Sends SIGTERM and waits for the application to end: whether it ended by itself, with
  // code 0, rather than being cut off by the signal. An application that has already ended
  // has no process to signal: its id is 0 then, which would signal this whole process group.
  bool terminateAndWait() {
    const qint64 id = process.processId();
    if (process.state() != QProcess::Running || id <= 0) return false;
    ::kill(static_cast<pid_t>(id), SIGTERM);
    if (!process.waitForFinished(kEventWaitCapMs)) {
      process.kill();
      process.waitForFinished();
      return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  }

  std::size_t placementsIn(const QString& path) const {
    return SessionDocument::read(path).placements.size();
  }
};

// A save is writing the layout when the signal comes: it ends, the layout is saved, and there
// is nothing left to keep.
TEST_F(EndedApplication, ASaveUnderWayEndsAndLeavesNothingToKeep) {
  constexpr int photos = 24;
  leaveKeptLayout(photos, 1200, true);
  start();
  ASSERT_TRUE(waitForReopen());
  // Saved automatically a few seconds after it opened modified.
  ASSERT_TRUE(waitFor([this] { return writesIn(trips()); })) << "no save began";
  EXPECT_TRUE(terminateAndWait()) << "the signal cut the application off";
  EXPECT_EQ(placementsIn(trip()), photos + 1u) << "the save did not end";
  EXPECT_FALSE(note()) << "a saved layout was kept";
  EXPECT_FALSE(QFileInfo::exists(kept())) << "the kept file outlived the save";
}

// The data folder cannot take the kept file: the layout is kept beside its own file, and the
// next start is told where; when no folder can take it, the next start is told that.
TEST_F(EndedApplication, ALayoutTheDataFolderCannotTakeIsKeptElsewhereOrSaidLost) {
  for (const bool fullDisk : {false, true}) {
    SCOPED_TRACE(fullDisk ? "no room anywhere" : "data folder taken");
    leaveKeptLayout(3, 300, false);
    // Each image fits, the layout does not.
    std::optional<FileSizeLimit> limit;
    if (fullDisk) limit.emplace(400'000);
    start();
    limit.reset();
    ASSERT_TRUE(waitForReopen());
    // The folder of kept layouts turns into a file: nothing can be written in it.
    ASSERT_TRUE(QDir(keptFolder()).removeRecursively());
    QFile blocker(keptFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_TRUE(terminateAndWait());
    const std::optional<json::Value> noted = note();
    ASSERT_TRUE(noted) << "the next start would say nothing";
    EXPECT_EQ(noted->value("title", ""), "Trip");
    if (fullDisk) {
      EXPECT_FALSE(noted->contains("path"));
      EXPECT_NE(noted->value("failure", ""), "");
    } else {
      const QString path = QString::fromStdString(noted->value("path", ""));
      EXPECT_EQ(QFileInfo(path).absolutePath(), trips());
      EXPECT_TRUE(QFileInfo(path).fileName().startsWith("Trip ")) << path.toStdString();
      EXPECT_EQ(placementsIn(path), 4u);
      EXPECT_EQ(placementsIn(trip()), 3u) << "the layout's own file was written over";
      QFile::remove(path);
    }
    QFile::remove(keptFolder());
  }
}

// A desktop whose patience runs out kills the application with SIGKILL after its SIGTERM,
// cutting the keep short: here once it has noted where it writes, and once it has written its
// file under a temporary name, the keep held at that step until the kill. The
// next start finds the layout all the same (named again at the next SIGTERM in the file that
// holds it, with the change the run before kept) and leaves nothing under a temporary name
// among the kept layouts.
TEST_F(EndedApplication, AKillThatCutsTheKeepShortLeavesTheLayoutFound) {
  constexpr int photos = 11;
  for (const bool writing : {false, true}) {
    SCOPED_TRACE(writing ? "killed while writing" : "killed once the keep is noted");
    leaveKeptLayout(photos, 1200, false);
    start(writing ? QStringLiteral("rename") : QStringLiteral("open"));
    ASSERT_TRUE(waitForReopen());
    // Written since it was reopened, the kept file is not taken to hold the layout any more:
    // the keep writes the layout again, as after an edit.
    {
      QFile keptFile(kept());
      ASSERT_TRUE(keptFile.open(QIODevice::ReadWrite));
      ASSERT_TRUE(keptFile.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                       QFileDevice::FileModificationTime));
    }
    const qint64 id = process.processId();
    ASSERT_GT(id, 0);
    ::kill(static_cast<pid_t>(id), SIGTERM);
    const bool cutAtStep = waitFor([&] {
      return writing ? !stagedFilesIn(keptFolder()).isEmpty()
                     : note().has_value() && note()->contains("writing");
    });
    ::kill(static_cast<pid_t>(id), SIGKILL);
    process.waitForFinished();
    ASSERT_TRUE(cutAtStep) << "the keep was not seen at that step";

    start();
    ASSERT_TRUE(waitForReopen());
    EXPECT_TRUE(stagedFilesIn(keptFolder()).isEmpty()) << "a temporary file stays";
    EXPECT_TRUE(terminateAndWait());
    const std::optional<json::Value> noted = note();
    ASSERT_TRUE(noted) << "the layout was not found again";
    const QString path = QString::fromStdString(noted->value("path", ""));
    ASSERT_FALSE(path.isEmpty()) << noted->dump();
    EXPECT_EQ(placementsIn(path), photos + 1u);
    EXPECT_EQ(QDir(keptFolder()).entryList(QDir::Files).size(), 1);
    ASSERT_TRUE(QDir(keptFolder()).removeRecursively());
    UserDefaults(defaultsPath()).remove("recoveredLayout");
  }
}

// With the settings unwritable (a full home folder), the note that a keep is being written goes
// to the file held ready before the keep writes anything: killed while the keep writes beside
// the layout, the next start finds the note and removes the half-written file.
TEST_F(EndedApplication, AKeepTheSettingsCannotNoteIsStillFoundAfterAKill) {
  leaveKeptLayout(11, 1200, false);
  start();
  ASSERT_TRUE(waitForReopen());
  // Neither the folder of kept layouts nor the settings' file can be written: both are
  // replaced by what a write cannot take the place of.
  ASSERT_TRUE(QDir(keptFolder()).removeRecursively());
  QFile blocker(keptFolder());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  ASSERT_TRUE(QFile::remove(defaultsPath()));
  ASSERT_TRUE(QDir().mkpath(defaultsPath()));

  const qint64 id = process.processId();
  ASSERT_GT(id, 0);
  ::kill(static_cast<pid_t>(id), SIGTERM);
  const bool writing = waitFor([&] { return !stagedFilesIn(trips()).isEmpty(); });
  ::kill(static_cast<pid_t>(id), SIGKILL);
  process.waitForFinished();
  ASSERT_TRUE(writing) << "the keep was not seen writing beside the layout";
  const QString reserved = home.filePath("state/Glimra/Ending Notes.json");
  EXPECT_TRUE(readFile(reserved).contains("\"writing\"")) << "the keep was noted nowhere";

  ASSERT_TRUE(QDir().rmdir(defaultsPath()));
  ASSERT_TRUE(QFile::remove(keptFolder()));
  start();
  ASSERT_TRUE(waitFor([&] { return stagedFilesIn(trips()).isEmpty(); }))
      << "the half-written keep stays beside the layout";
  EXPECT_TRUE(terminateAndWait());
}

}  // namespace
}  // namespace glimra::testing
