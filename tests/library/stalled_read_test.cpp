#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "library/library_manager_fixture.h"
#include "support/event_wait.h"

namespace glimra::testing {
namespace {

// A photo on a share that stops answering after the open, its read held inside the read itself
// (held_read.cpp) for good: photos imported after it land, and the window's thread draws a
// drawing and decodes a stored photo meanwhile. A decoder handed the stalled file held Qt's
// lock on the image formats inside that read, and every other image reader of the process
// waited behind it: the later imports never landed and the window's thread stopped.
TEST(StalledRead, LaterImportsLandAndTheWindowsThreadDecodesWhileAPhotosReadIsHeld) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString stalled =
      writeImage(folder.filePath("share/stalled.png"), discOnTransparent(80, 60), "png");
  const QString cat =
      writeImage(folder.filePath("local/cat.png"), discOnTransparent(70, 50), "png");
  const QString dog = writeImage(folder.filePath("local/dog.jpg"), blobOnWhite(90, 70), "jpeg");
  const QString drawing = writeBytes(folder.filePath("local/square.svg"), squareSVG());
  const QString held = folder.filePath("held");

  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("LD_PRELOAD", QStringLiteral(GLIMRA_HELD_READ));
  environment.insert("GLIMRA_HELD_READ_FILE", stalled);
  environment.insert("GLIMRA_HELD_READ_SIGNAL", held);
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
    environment.insert(name, folder.filePath(QString::fromLatin1(name).toLower()));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(GLIMRA_STALLED_IMPORT), {stalled, held, drawing, cat, dog});
  ASSERT_TRUE(program.waitForStarted());
  // Far below the test's own time limit, so a hang fails here rather than timing out.
  const bool ended = program.waitForFinished(kEventWaitCapMs);
  if (!ended) program.kill();
  const QString said = QString::fromUtf8(program.readAllStandardOutput());
  EXPECT_TRUE(QFileInfo::exists(held)) << "the stalled photo's read was never held";
  ASSERT_TRUE(ended) << "held behind the stalled read; said: " << said.toStdString();
  EXPECT_EQ(said, "landed 2 of 2\ndrawing drawn\ncopy decoded\n");
}

}  // namespace
}  // namespace glimra::testing
