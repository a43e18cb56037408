/*
 * Runs PortalColorSchemeSource against a session bus started for each test, so the desktop the
 * tests run on has no say. PrivateBus launches dbus-daemon and reads the bus address from its
 * output; StandInPortal launches a second program on that address and writes scheme numbers to its
 * input, which the test sees again as the source's signal. Both constructors block on their
 * process's first line, and failure shows only as an empty address() or a false ready().
 */
#include "platform/desktop_color_scheme.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QUuid>
#include <memory>

#include "support/event_wait.h"

namespace glimra {
namespace {

// A session bus of the test's own, started with dbus-daemon and stopped with the test.
class PrivateBus {
 public:
  PrivateBus() {
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {"--session", "--nofork", "--nopidfile", "--print-address"});
    if (!daemon_.waitForStarted(10000)) return;
    // The wait may return with part of a line, so it repeats until a whole one is there or a wait
    // fails.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~PrivateBus() {
    QDBusConnection::disconnectFromBus(name_);
    daemon_.kill();
    daemon_.waitForFinished();
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const QString& address() const { return address_; }
  // Qt keeps connections by name: later calls give the same connection, and the unique name_ keeps
  // two buses apart.
  QDBusConnection connection() const { return QDBusConnection::connectToBus(address_, name_); }

 private:
  QProcess daemon_;
  QString address_;
  const QString name_ = QUuid::createUuid().toString();
};

// The desktop's settings portal on `bus`, whose colour scheme the test changes.
class StandInPortal {
 public:
  StandInPortal(const PrivateBus& bus, quint32 colorScheme) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(GLIMRA_STAND_IN_PORTAL),
                   {bus.address(), QString::number(colorScheme)});
    while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
    }
    ready_ = process_.readLine().trimmed() == "ready";
  }
  ~StandInPortal() {
    // End of input comes first; the kill follows only if the process still runs after five
    // seconds.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) process_.kill();
  }
  StandInPortal(const StandInPortal&) = delete;
  StandInPortal& operator=(const StandInPortal&) = delete;

  bool ready() const { return ready_; }
  void change(quint32 colorScheme) {
    // One number a line: change(2) sends "2\n". It returns once written, so callers must wait for
    // the effect.
    process_.write(QByteArray::number(colorScheme) + '\n');
    process_.waitForBytesWritten(5000);
  }

 private:
  QProcess process_;
  bool ready_ = false;
};

TEST(PortalColorSchemeSource, FollowsTheDesktopWhileRunning) {
  const PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
  ASSERT_TRUE(bus.connection().isConnected());
  StandInPortal portal(bus, 1);
  ASSERT_TRUE(portal.ready());

  PortalColorSchemeSource source(bus.connection());
  source.awaitFirstAnswer(std::chrono::seconds(10));
  EXPECT_EQ(source.preference(), ColorSchemePreference::preferDark) << "the look at start";

  QSignalSpy changed(&source, &ColorSchemeSource::preferenceChanged);
  struct Step {
    quint32 value;
    ColorSchemePreference preference;
  };
  // From the starting 1 the values go 2, 0, 1, so each step is a real change to wait for.
  for (const Step step :
       {Step{2, ColorSchemePreference::preferLight}, Step{0, ColorSchemePreference::noPreference},
        Step{1, ColorSchemePreference::preferDark}}) {
    SCOPED_TRACE(step.value);
    changed.clear();
    portal.change(step.value);
    ASSERT_TRUE(changed.wait(testing::kEventWaitCapMs)) << "the desktop's change was not seen";
    EXPECT_EQ(source.preference(), step.preference);
  }
}

TEST(PortalColorSchemeSource, WithoutAPortalThereIsNoPreference) {
  const PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
  PortalColorSchemeSource source(bus.connection());
  source.awaitFirstAnswer(std::chrono::seconds(10));
  // No answer is nullopt, distinct from the noPreference that a portal's 0 gives.
  EXPECT_EQ(source.preference(), std::nullopt);
}

}  // namespace
}  // namespace glimra
