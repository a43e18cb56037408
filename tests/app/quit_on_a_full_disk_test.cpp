#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "delegate_fixture.h"
#include "support/file_size_limit.h"

namespace glimra::testing {
namespace {

using QuitOnAFullDisk = DelegateFixture;

// A quit whose library save fails asks once: the automatic save that fails beside it (one under
// way as the user quits, or one falling due while the question is up) adds no alert of its own.
TEST_F(QuitOnAFullDisk, TheUserIsAskedOnce) {
  for (const bool underWay : {true, false}) {
    SCOPED_TRACE(underWay ? "an automatic save under way" : "an automatic save falling due");
    restart();
    launch();
    finish(manager->loadOnLaunch());
    writeImage(input("cat.png"), discOnTransparent(80, 60), "png");
    finish(manager->importFiles({input("cat.png")}, std::nullopt, *state));
    const auto automaticSaveEnds = [this] {
      QElapsedTimer waited;
      waited.start();
      while (manager->autoSaver().isSaving() && waited.elapsed() < kEventWaitCap.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      }
      for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    };
    const FileSizeLimit fullDisk(64);
    if (underWay) {
      // The user quits before the save's outcome is taken up, however fast it failed.
      clock.advanceLeavingEvents(LibraryAutoSaver::kQuietDelay);
      ASSERT_TRUE(manager->autoSaver().isSaving());
    }
    dialogs.alerts.clear();
    dialogs.alertAnswers = {{cancel}, {}, {}};
    // The question's own event loop runs on.
    dialogs.duringAlert = {QStringLiteral("The sticker library could not be saved."), [&] {
                             dialogs.duringAlert = {};
                             if (!underWay) clock.advance(LibraryAutoSaver::kQuietDelay);
                             automaticSaveEnds();
                           }};
    EXPECT_FALSE(delegate.terminateReply()) << "cancelled: Glimra stays open";
    ASSERT_GE(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].message, "The sticker library could not be saved.");
    for (std::size_t i = 1; i < dialogs.alerts.size(); ++i) {
      ADD_FAILURE() << "a second alert: " << dialogs.alerts[i].message.toStdString();
    }
    dialogs.alertAnswers.clear();
  }
}

}  // namespace
}  // namespace glimra::testing
