#include "platform/desktop_color_scheme.h"

#include <QDBusAbstractInterface>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>

namespace glimra {

namespace {

const char* const kPortalService = "org.freedesktop.portal.Desktop";
const char* const kPortalPath = "/org/freedesktop/portal/desktop";
const char* const kSettingsInterface = "org.freedesktop.portal.Settings";
const char* const kAppearanceNamespace = "org.freedesktop.appearance";
const char* const kColorSchemeKey = "color-scheme";

// A D-Bus reply may wrap the value in variants more than once (the portal's older Read does).
QVariant unwrapped(QVariant value) {
  for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>(); ++depth) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}

}  // namespace

// The portal's settings interface. Declaring its signal here lets Qt forward the bus signal
// to a typed connection, with no method named in a string.
class PortalSettingsInterface : public QDBusAbstractInterface {
  Q_OBJECT

 public:
  PortalSettingsInterface(const QDBusConnection& bus, QObject* parent)
      : QDBusAbstractInterface(QString::fromLatin1(kPortalService),
                               QString::fromLatin1(kPortalPath), kSettingsInterface, bus, parent) {}

 signals:
  void SettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);
};

ColorSchemePreference colorSchemePreferenceFrom(quint32 value) {
  switch (value) {
    case 1:
      return ColorSchemePreference::preferDark;
    case 2:
      return ColorSchemePreference::preferLight;
    default:
      return ColorSchemePreference::noPreference;
  }
}

PortalColorSchemeSource::PortalColorSchemeSource(QObject* parent)
    : PortalColorSchemeSource(QDBusConnection::sessionBus(), parent) {}

PortalColorSchemeSource::PortalColorSchemeSource(const QDBusConnection& bus, QObject* parent)
    : ColorSchemeSource(parent) {
  if (!bus.isConnected()) return;
  // The bus signal is relayed only to a signal whose argument types Qt knows by name, and
  // nothing else registers QDBusVariant: without this the connection fails without a word.
  qRegisterMetaType<QDBusVariant>();
  auto* settings = new PortalSettingsInterface(bus, this);
  connect(settings, &PortalSettingsInterface::SettingChanged, this,
          &PortalColorSchemeSource::settingChanged);
  const QDBusPendingCall call =
      settings->asyncCall(QStringLiteral("Read"), QString::fromLatin1(kAppearanceNamespace),
                          QString::fromLatin1(kColorSchemeKey));
  auto* watcher = new QDBusPendingCallWatcher(call, this);
  firstRead_ = watcher;
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this](QDBusPendingCallWatcher* finished) {
            const QDBusPendingReply<QDBusVariant> reply = *finished;
            // No portal, or one without the key: the preference stays none.
            if (!reply.isError()) take(reply.value().variant());
            firstRead_.clear();
            finished->deleteLater();
          });
}

PortalColorSchemeSource::~PortalColorSchemeSource() = default;

void PortalColorSchemeSource::awaitFirstAnswer(std::chrono::milliseconds limit) {
  // The answer's handler lets go of the watcher, so a watcher still held has not been handled.
  if (!firstRead_) return;
  QEventLoop loop;
  // Connected after the handler, so the loop ends once the answer has been taken.
  connect(firstRead_, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(limit, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void PortalColorSchemeSource::settingChanged(const QString& nameSpace, const QString& key,
                                             const QDBusVariant& value) {
  if (nameSpace != QLatin1String(kAppearanceNamespace) || key != QLatin1String(kColorSchemeKey)) {
    return;
  }
  take(value.variant());
}

void PortalColorSchemeSource::take(const QVariant& value) {
  bool ok = false;
  const quint32 number = unwrapped(value).toUInt(&ok);
  if (!ok) return;
  preference_ = colorSchemePreferenceFrom(number);
  emit preferenceChanged();
}

}  // namespace glimra

#include "desktop_color_scheme.moc"
