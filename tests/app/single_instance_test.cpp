#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <cstring>
#include <future>
#include <memory>
#include <vector>

#include "app/single_instance.h"
#include "support/event_wait.h"
#include "support/fake_dialogs.h"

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
  while (process.state() != QProcess::NotRunning && timer.elapsed() < kEventWaitCapMs) {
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
  ASSERT_TRUE(received.count() == 1 || received.wait(kEventWaitCapMs));
  EXPECT_EQ(received.at(0).at(0).toStringList(),
            (QStringList{"/tmp/Party.glimra", "/home/me/cat sticker.glim"}))
      << "relative names are resolved where the second launch was started";

  EXPECT_EQ(secondLaunch(name, {}), 0);
  ASSERT_TRUE(received.count() == 2 || received.wait(kEventWaitCapMs));
  EXPECT_TRUE(received.at(1).at(0).toStringList().isEmpty()) << "a bare launch wakes the window";
}

// A sender that connects and writes `bytes`; it stays connected unless told to hang up.
std::unique_ptr<QLocalSocket> send(const QString& socketName, const QByteArray& bytes,
                                   bool hangUp) {
  auto socket = std::make_unique<QLocalSocket>();
  socket->connectToServer(socketName);
  EXPECT_TRUE(socket->waitForConnected(2000));
  socket->write(bytes);
  socket->flush();
  if (hangUp) socket->disconnectFromServer();
  return socket;
}

// Senders that stop halfway through their message and stay connected.
std::vector<std::unique_ptr<QLocalSocket>> idleSenders(const QString& socketName, int count) {
  std::vector<std::unique_ptr<QLocalSocket>> idle;
  const QByteArray half = SingleInstance::encode({"/tmp/a.glimra"}).left(6);
  for (int i = 0; i < count; ++i) idle.push_back(send(socketName, half, false));
  return idle;
}

TEST(SingleInstance, AMessageThatIsNotWholeIsDropped) {
  const QString name = privateSocketName();
  SingleInstance running(name);
  ASSERT_TRUE(running.listen());
  QSignalSpy received(&running, &SingleInstance::filesReceived);

  const QByteArray whole = SingleInstance::encode({"/tmp/b.glimra"});
  QByteArray overLimit = whole;
  overLimit[0] = char(0x7F);
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"cut in the path", whole.left(whole.size() - 4)},
      {"cut before the path", whole.left(4)},
      {"cut in the length", whole.left(2)},
      {"nothing at all", QByteArray()},
      {"a length over the limit", overLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto sender = send(name, c.bytes, true);
    QTest::qWait(200);
    EXPECT_EQ(received.count(), 0);
  }
  // The next whole message still arrives.
  const auto sender = send(name, whole, true);
  ASSERT_TRUE(received.count() == 1 || received.wait(kEventWaitCapMs));
  EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList{"/tmp/b.glimra"});
}

// The files of a whole message may open an alert (unsaved changes) that keeps its own event
// loop running past the deadline: the message arrived, and is not reported as dropped.
TEST(SingleInstance, AMessageDeliveredWhileAnAlertIsOpenIsNotReportedAsDropped) {
  const QString name = privateSocketName();
  SingleInstance running(name, std::chrono::milliseconds(100));
  ASSERT_TRUE(running.listen());
  int received = 0;
  QObject::connect(&running, &SingleInstance::filesReceived, [&received] {
    ++received;
    QEventLoop alert;
    QTimer::singleShot(600, &alert, &QEventLoop::quit);
    alert.exec();
  });
  ::testing::internal::CaptureStdout();
  const auto sender = send(name, SingleInstance::encode({"/tmp/d.glimra"}), false);
  EXPECT_TRUE(QTest::qWaitFor([&received] { return received == 1; }, kEventWaitCapMs));
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(log.find("Dropped"), std::string::npos) << log;
}

TEST(SingleInstance, ConnectionsThatSendNothingAreClosedAndCapped) {
  const QString name = privateSocketName();
  SingleInstance running(name, std::chrono::milliseconds(1000));
  ASSERT_TRUE(running.listen());
  QSignalSpy received(&running, &SingleInstance::filesReceived);

  const auto idle = idleSenders(name, SingleInstance::kMaxConnections + 3);
  const auto open = [&idle] {
    return std::count_if(idle.begin(), idle.end(), [](const auto& socket) {
      return socket->state() == QLocalSocket::ConnectedState;
    });
  };
  QTest::qWait(300);
  EXPECT_EQ(open(), SingleInstance::kMaxConnections) << "those over the cap are closed at once";
  QTest::qWait(2500);
  EXPECT_EQ(open(), 0) << "the others are closed when their time is up";
  EXPECT_EQ(received.count(), 0);

  // Closed connections make room again.
  const auto sender = send(name, SingleInstance::encode({"/tmp/c.glimra"}), false);
  ASSERT_TRUE(received.count() == 1 || received.wait(kEventWaitCapMs));
  EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList{"/tmp/c.glimra"});
}

// Many launches at once (a file manager opening each file apart): one that finds no room is
// not lost, it asks again until the running instance takes its files.
TEST(SingleInstance, ALaunchTurnedAwayByABusyInstanceAsksAgain) {
  const QString name = privateSocketName();
  SingleInstance running(name, std::chrono::milliseconds(1000));
  ASSERT_TRUE(running.listen());
  QSignalSpy received(&running, &SingleInstance::filesReceived);
  const auto idle = idleSenders(name, SingleInstance::kMaxConnections);
  QTest::qWait(100);

  EXPECT_EQ(secondLaunch(name, {"/tmp/late.glimra"}), 0);
  ASSERT_TRUE(received.count() == 1 || received.wait(kEventWaitCapMs));
  EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList{"/tmp/late.glimra"});
}

// Files handed to a window with unsaved changes are answered by "Save changes?", whose event
// loop runs while the connection that brought them hangs up and is deleted. The message is
// written once the connection has been accepted, so that it arrives through the socket's own
// read notification: a connection deleted inside that notification crashes.
TEST(SingleInstance, AHandOverAnsweredByAModalPromptOutlivesItsConnection) {
  const QString name = privateSocketName();
  SingleInstance running(name);
  ASSERT_TRUE(running.listen());
  const auto connections = [&running] { return running.findChildren<QLocalSocket*>().size(); };
  // What the open prompt allocates reuses the memory of the deleted connection, which Qt
  // would read again on its way back out of a read notification it was deleted in.
  std::vector<std::unique_ptr<char[]>> promptMemory;
  FakeDialogs dialogs;
  const QString prompt = QStringLiteral("Open the files handed over?");
  dialogs.duringAlert = {
      prompt, [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return connections() == 0; }, kEventWaitCapMs))
            << "the connection is gone while the prompt is open";
        for (std::size_t size = 8; size <= 4096; size += 8) {
          for (int copy = 0; copy < 8; ++copy) {
            promptMemory.push_back(std::make_unique<char[]>(size));
            std::memset(promptMemory.back().get(), 0xFF, size);
          }
        }
      }};
  QStringList opened;
  QObject::connect(&running, &SingleInstance::filesReceived, &running,
                   [&](const QStringList& files) {
                     dialogs.alertAnswers.push_back({});
                     dialogs.runAlert(Alert{.message = prompt});
                     opened = files;
                   });
  for (const bool senderStays : {true, false}) {
    SCOPED_TRACE(senderStays ? "the sender waits for the answer" : "the sender hangs up");
    opened.clear();
    const auto sender = send(name, {}, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return connections() == 1; }, kEventWaitCapMs));
    sender->write(SingleInstance::encode({"/tmp/d.glimra"}));
    sender->flush();
    if (!senderStays) sender->disconnectFromServer();
    EXPECT_TRUE(QTest::qWaitFor([&opened] { return !opened.isEmpty(); }, kEventWaitCapMs));
    EXPECT_EQ(opened, QStringList{"/tmp/d.glimra"});
  }
  EXPECT_EQ(dialogs.alerts.size(), 2u);
}

// An instance on its way out hangs up on a launch without taking its files, whether the
// message came before or after it began to quit, or arrived whole but was not yet handed on
// (the quit's last moment), so that the launch asks again until the instance is gone and then
// opens its own window; it no longer listens for new launches at all.
TEST(SingleInstance, AnInstanceThatIsQuittingTakesNoFiles) {
  const QString name = privateSocketName();
  SingleInstance running(name);
  ASSERT_TRUE(running.listen());
  QSignalSpy received(&running, &SingleInstance::filesReceived);
  bool quitting = false;
  running.takesFilesNow = [&quitting] { return !quitting; };
  // The message is read whole, and the application begins to quit before it is handed on.
  const auto whole = send(name, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return running.findChildren<QLocalSocket*>().size() == 1; },
                              kEventWaitCapMs));
  QObject::connect(running.findChildren<QLocalSocket*>().front(), &QLocalSocket::readyRead,
                   [&quitting] { quitting = true; });
  whole->write(SingleInstance::encode({"/tmp/whole.glimra"}));
  whole->flush();
  ASSERT_TRUE(QTest::qWaitFor([&] { return whole->state() == QLocalSocket::UnconnectedState; },
                              kEventWaitCapMs));
  EXPECT_TRUE(whole->readAll().isEmpty()) << "answered, its files then dropped";
  ASSERT_TRUE(QTest::qWaitFor([&] { return running.findChildren<QLocalSocket*>().empty(); },
                              kEventWaitCapMs));
  quitting = false;

  const auto early = send(name, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return running.findChildren<QLocalSocket*>().size() == 1; },
                              kEventWaitCapMs));
  running.stopTakingFiles();
  early->write(SingleInstance::encode({"/tmp/early.glimra"}));
  early->flush();
  EXPECT_TRUE(QTest::qWaitFor([&early] { return early->state() == QLocalSocket::UnconnectedState; },
                              kEventWaitCapMs))
      << "the launch is hung up on";
  EXPECT_TRUE(early->readAll().isEmpty()) << "with no answer";
  QLocalSocket late;
  late.connectToServer(name);
  EXPECT_FALSE(late.waitForConnected(2000)) << "a later launch finds nobody listening";
  QCoreApplication::processEvents();
  EXPECT_EQ(received.count(), 0);
}

// A launch while an instance ends neither hands its files to it nor starts beside it while it
// still writes the library: it waits until that instance is gone, then becomes the instance and
// opens its files itself; one that waits too long says so.
TEST(SingleInstance, ALaunchDuringAnEndingWaitsForItThenComesUp) {
  const QString name = privateSocketName();
  auto ending = std::make_unique<SingleInstance>(name);
  ASSERT_TRUE(ending->listen());
  ending->stopTakingFiles();
  SingleInstance launch(name);
  EXPECT_EQ(
      launch.handOver({"/tmp/a.glimra"}, std::chrono::seconds(10), std::chrono::milliseconds(0)),
      SingleInstance::HandOver::stillEnding);
  EXPECT_FALSE(launch.listen()) << "not beside the instance still ending";

  std::future<SingleInstance::HandOver> waiting = std::async(std::launch::async, [&] {
    return launch.handOver({"/tmp/a.glimra"}, std::chrono::seconds(10),
                           std::chrono::milliseconds(kEventWaitCapMs));
  });
  ending.reset();  // its process is gone
  EXPECT_EQ(waiting.get(), SingleInstance::HandOver::noInstance);
  EXPECT_TRUE(launch.listen());
}

// An instance that has ended (its layout and library saved) lets go of the lock before its
// process waits for the work it leaves on the way out: a launch meanwhile comes up at once
// rather than waiting for that process to be gone.
TEST(SingleInstance, AnInstanceThatHasEndedLetsALaunchComeUpAtOnce) {
  const QString name = privateSocketName();
  SingleInstance ended(name);
  ASSERT_TRUE(ended.listen());
  ended.letGo();
  SingleInstance launch(name);
  EXPECT_EQ(
      launch.handOver({"/tmp/a.glimra"}, std::chrono::seconds(10), std::chrono::milliseconds(0)),
      SingleInstance::HandOver::noInstance);
  EXPECT_TRUE(launch.listen());
}

// Files handed over while the quit asks its question wait for the answer with their launch,
// however long it takes: a Cancel hands them on, and a quit that goes on gives them back, the
// launch coming up itself once the instance is gone.
TEST(SingleInstance, FilesHandedOverWhileTheQuitAsksWaitForTheAnswer) {
  const QString name = privateSocketName();
  auto running = std::make_unique<SingleInstance>(name);
  ASSERT_TRUE(running->listen());
  QSignalSpy received(running.get(), &SingleInstance::filesReceived);
  running->holdsFilesNow = [] { return true; };

  const auto waiting = send(name, SingleInstance::encode({"/tmp/kept.glimra"}), false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return waiting->bytesAvailable() > 0; }, kEventWaitCapMs));
  EXPECT_EQ(waiting->read(1), QByteArray("\x16")) << "told to wait for the answer";
  EXPECT_EQ(waiting->state(), QLocalSocket::ConnectedState);
  EXPECT_EQ(received.count(), 0);
  running->holdsFilesNow = nullptr;
  running->handOnHeldFiles();  // Cancel
  ASSERT_TRUE(received.count() == 1 || received.wait(kEventWaitCapMs));
  EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList{"/tmp/kept.glimra"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return waiting->bytesAvailable() > 0; }, kEventWaitCapMs));
  EXPECT_EQ(waiting->read(1), QByteArray("\x06"));

  ASSERT_TRUE(QTest::qWaitFor([&] { return running->findChildren<QLocalSocket*>().empty(); },
                              kEventWaitCapMs));
  int held = 0;
  running->holdsFilesNow = [&held] { return ++held > 0; };
  std::future<SingleInstance::HandOver> launch = std::async(std::launch::async, [name] {
    SingleInstance later(name);
    return later.handOver({"/tmp/later.glimra"});
  });
  const auto connection = [&] { return running->findChildren<QLocalSocket*>().value(0); };
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return held == 1 && connection() && connection()->bytesToWrite() == 0; },
      kEventWaitCapMs));
  running->stopTakingFiles();  // the quit goes on
  running.reset();             // and its process is gone
  EXPECT_EQ(launch.get(), SingleInstance::HandOver::noInstance);
  EXPECT_EQ(received.count(), 1);
}

TEST(SingleInstance, NoRunningInstanceMeansNoHandOver) {
  SingleInstance alone(privateSocketName());
  EXPECT_EQ(alone.handOver({"/tmp/a.glimra"}), SingleInstance::HandOver::noInstance);
}

}  // namespace
}  // namespace glimra::testing
