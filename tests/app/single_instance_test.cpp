#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QUuid>

#include "app/single_instance.h"

namespace glimra::testing {
namespace {

// A socket name no other test or real instance uses.
QString privateSocketName() {
  return QStringLiteral("glimra-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

// The application started as a second launch; it must hand over and exit on its own.
int secondLaunch(const QString& socketName, const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("GLIMRA_INSTANCE_SOCKET"), socketName);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(QStringLiteral("/tmp"));
  process.start(QStringLiteral(GLIMRA_EXECUTABLE), arguments);
  // The running instance answers from its event loop while the second launch waits.
  QElapsedTimer timer;
  timer.start();
  while (process.state() != QProcess::NotRunning && timer.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    process.waitForFinished(20);
  }
  EXPECT_EQ(process.state(), QProcess::NotRunning) << "the second launch did not exit";
  if (process.state() != QProcess::NotRunning) process.kill();
  return process.exitCode();
}

TEST(SingleInstance, ASecondLaunchHandsItsFilesOverAndExits) {
  const QString name = privateSocketName();
  SingleInstance running(name);
  ASSERT_TRUE(running.listen());
  QSignalSpy received(&running, &SingleInstance::filesReceived);

  EXPECT_EQ(secondLaunch(name, {"Party.glimra", "/home/me/cat sticker.glim"}), 0);
  ASSERT_TRUE(received.count() == 1 || received.wait(2000));
  EXPECT_EQ(received.at(0).at(0).toStringList(),
            (QStringList{"/tmp/Party.glimra", "/home/me/cat sticker.glim"}))
      << "relative names are resolved where the second launch was started";

  EXPECT_EQ(secondLaunch(name, {}), 0);
  ASSERT_TRUE(received.count() == 2 || received.wait(2000));
  EXPECT_TRUE(received.at(1).at(0).toStringList().isEmpty()) << "a bare launch wakes the window";
}

TEST(SingleInstance, NoRunningInstanceMeansNoHandOver) {
  const SingleInstance alone(privateSocketName());
  EXPECT_FALSE(alone.handOver({"/tmp/a.glimra"}));
}

}  // namespace
}  // namespace glimra::testing
