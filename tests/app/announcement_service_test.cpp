/*
 * Tests AnnouncementService against a small HTTP server in the test process, with the settings in
 * a temporary folder. The fixture points the service at that server; a test sets the reply, calls
 * next(), which waits for the callback, and checks what came back. One message is followed through
 * its popup to its dismissal, and failing feeds must yield nothing. The last test runs AppUpdater
 * as well, to check where failures are reported.
 */
#include "app/announcement_service.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "app/app_updater.h"
#include "platform/debug_log.h"
#include "platform/user_defaults.h"
#include "support/event_wait.h"
#include "support/fake_dialogs.h"
#include "ui/popup/glim_popup_window_controller.h"

namespace glimra {
namespace {

// A web server on 127.0.0.1 that answers every request with one status and body, and keeps
// the request lines it saw.
class LoopbackFeed : public QObject {
 public:
  // Status and body are read when a request arrives, so a test may change them between two
  // fetches.
  int status = 200;
  QByteArray body;
  QStringList requests;

  LoopbackFeed() {
    // Without a port argument the system picks a free one, which base() then reads back.
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      QTcpSocket* socket = server_.nextPendingConnection();
      connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        const QByteArray request = socket->readAll();
        requests.append(QString::fromLatin1(request.left(request.indexOf('\r'))));
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes once the pending bytes are written, so the reply still goes out whole.
        socket->disconnectFromHost();
      });
    });
  }
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

 private:
  QTcpServer server_;
};

// The order of the members matters: the folder must exist before defaults takes its path, and
// defaults before the service that uses it.
struct ServiceFixture : ::testing::Test {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  LoopbackFeed feed;
  AnnouncementService service{defaults};

  ServiceFixture() {
    defaults.setText(AnnouncementService::kFeedBaseKey, feed.base().toStdString());
  }

  std::optional<Announcement> next() {
    // A separate flag, because an empty result is a valid answer and must not look like a callback
    // that never came.
    bool answered = false;
    std::optional<Announcement> result;
    service.nextAnnouncement([&](std::optional<Announcement> announcement) {
      answered = true;
      result = std::move(announcement);
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, testing::kEventWaitCapMs));
    return result;
  }
};

TEST_F(ServiceFixture, ShownOnceThenNeverAgainAfterDismissal) {
  feed.body = R"({"messages": [{"id": "hello", "title": "Hello", "body": "*Welcome*"}]})";
  const auto first = next();
  ASSERT_TRUE(first);
  ASSERT_EQ(feed.requests.size(), 1);
  EXPECT_TRUE(feed.requests[0].startsWith("GET /motd/feed.json?app="))
      << feed.requests[0].toStdString();
  EXPECT_TRUE(feed.requests[0].contains("&os=linux&ch=stable"));

  service.present(*first);
  const auto open = GlimPopupWindowController::openControllers();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0]->config().headerTitle, "Hello");
  // Closing the window is the dismissal under test; the id must be recorded without a call to
  // dismiss.
  open[0]->window()->close();
  EXPECT_TRUE(QTest::qWaitFor([] { return GlimPopupWindowController::openControllers().empty(); },
                              testing::kEventWaitCapMs));
  EXPECT_EQ(service.dismissedIDs(), QStringList{"hello"});

  // The feed still serves the same message, so an empty answer shows that the dismissed id was
  // filtered out. Dismissing it again must not list it twice.
  EXPECT_FALSE(next());
  service.dismiss("hello");
  EXPECT_EQ(service.dismissedIDs(), QStringList{"hello"});
}

TEST_F(ServiceFixture, AFeedThatFailsShowsNothing) {
  // In turn: an error status with readable JSON, a body that isn't JSON, a message that lacks its
  // "body", and an error with no content.
  const struct {
    int status;
    QByteArray body;
  } cases[] = {{500, R"({"messages": []})"},
               {200, "not json"},
               {200, R"({"messages": [{"id": "a", "title": "T"}]})"},
               {404, ""}};
  for (const auto& c : cases) {
    feed.status = c.status;
    feed.body = c.body;
    EXPECT_FALSE(next()) << c.status << " " << c.body.toStdString();
  }
  // Nothing is expected to listen on this port, so here the connection itself fails and not the
  // reply.
  defaults.setText(AnnouncementService::kFeedBaseKey, "http://127.0.0.1:9");
  EXPECT_FALSE(next());
}

// Without network both checks fail at every start: the terminal stays quiet, the debug log
// tells why, and only a check the user asked for answers with an alert.
TEST_F(ServiceFixture, AFeedOutOfReachIsToldOnlyToTheDebugLog) {
  // Removes lines of earlier runs, which could otherwise satisfy the checks at the end.
  QFile::remove(debugLogPath());
  defaults.setText(AnnouncementService::kFeedBaseKey, "http://127.0.0.1:9");
  testing::FakeDialogs dialogs;
  AppUpdater updater(defaults, dialogs);
  // Set up before start(), so the signal can't be missed.
  QSignalSpy checked(&updater, &AppUpdater::checkFinished);

  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(next());
  updater.start();
  EXPECT_TRUE(checked.wait(testing::kEventWaitCapMs));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(dialogs.alerts.empty());

  QFile log(debugLogPath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray lines = log.readAll();
  EXPECT_TRUE(lines.contains("[Announcements] No announcement: ")) << lines.toStdString();
  EXPECT_TRUE(lines.contains("[Updates] The update feed could not be read")) << lines.toStdString();
}

}  // namespace
}  // namespace glimra
