#include <unistd.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSocketNotifier>

#include <cstdio>

// A stand-in for the desktop's settings portal on a private bus, for the tests of the look
// that follows the desktop: `glimra-stand-in-portal ADDRESS COLOR_SCHEME` owns the portal's
// name on the bus at ADDRESS, answers Read of "color-scheme" with COLOR_SCHEME (wrapped in two
// variants, as the portal does), prints "ready" once it can be asked, and takes each number
// read from its standard input as the new value, which it announces with SettingChanged.
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

QVariant variant(const QVariant& value) {
  return QVariant::fromValue(QDBusVariant(value));
}

class SettingsObject final : public QDBusVirtualObject {
 public:
  quint32 colorScheme = 0;

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
    if (message.interface() != kInterface || message.member() != QLatin1String("Read")) {
      return false;
    }
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() != 2 || arguments[0].toString() != kNamespace ||
        arguments[1].toString() != kKey) {
      bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                        QStringLiteral("Requested setting not found")));
      return true;
    }
    bus.send(message.createReply(variant(variant(colorScheme))));
    return true;
  }
  QString introspect(const QString&) const override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() != 3) {
    std::fprintf(stderr, "usage: glimra-stand-in-portal ADDRESS COLOR_SCHEME\n");
    return 2;
  }
  QDBusConnection bus = QDBusConnection::connectToBus(arguments[1], "portal");
  SettingsObject settings;
  settings.colorScheme = arguments[2].toUInt();
  if (!bus.registerVirtualObject(kPath, &settings) || !bus.registerService(kService)) {
    std::fprintf(stderr, "cannot serve the portal: %s\n", qPrintable(bus.lastError().message()));
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QByteArray pending;
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char bytes[256];
    const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (count <= 0) {
      QCoreApplication::quit();
      return;
    }
    pending.append(bytes, count);
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
      settings.colorScheme = pending.left(end).trimmed().toUInt();
      pending.remove(0, end + 1);
      QDBusMessage changed = QDBusMessage::createSignal(kPath, kInterface, "SettingChanged");
      changed << kNamespace << kKey << variant(settings.colorScheme);
      bus.send(changed);
    }
  });
  return QCoreApplication::exec();
}
