#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <chrono>
#include <optional>

class QDBusConnection;
class QDBusPendingCallWatcher;
class QDBusVariant;

namespace glimra {

// The light or dark look the desktop asks applications for.
enum class ColorSchemePreference { noPreference, preferDark, preferLight };

// The settings portal's "color-scheme" value: 1 prefers dark, 2 prefers light; 0 and any
// value the portal may add later mean no preference.
ColorSchemePreference colorSchemePreferenceFrom(quint32 value);

// Where the desktop's light/dark preference comes from. Tells whenever it changes.
class ColorSchemeSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  // The preference now; none while the desktop has not said (or cannot: no portal).
  virtual std::optional<ColorSchemePreference> preference() const = 0;

 signals:
  void preferenceChanged();
};

// The freedesktop settings portal on the session bus ("org.freedesktop.appearance",
// "color-scheme"). The first value is read without blocking and arrives as a change; later
// ones come with the portal's SettingChanged signal. Without a session bus or a portal the
// preference stays none.
class PortalColorSchemeSource : public ColorSchemeSource {
  Q_OBJECT

 public:
  // The portal on the session bus.
  explicit PortalColorSchemeSource(QObject* parent = nullptr);
  // The portal on `bus` (a test's private bus).
  explicit PortalColorSchemeSource(const QDBusConnection& bus, QObject* parent = nullptr);
  ~PortalColorSchemeSource() override;

  std::optional<ColorSchemePreference> preference() const override { return preference_; }

  // Lets the first read's answer in, waiting at most `limit` for it, so that the first frame
  // is drawn in the desktop's look rather than light and then dark. Returns at once when the
  // answer is in or there is no bus.
  void awaitFirstAnswer(std::chrono::milliseconds limit);

 private:
  void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);
  void take(const QVariant& value);

  std::optional<ColorSchemePreference> preference_;
  QPointer<QDBusPendingCallWatcher> firstRead_;
};

}  // namespace glimra
