#pragma once

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

#include "app/announcement.h"
#include "ui/popup/popup_config.h"

namespace glimra {

class UserDefaults;

// The application's copy of the version it compares feeds against: the build's version,
// "0.0.0" when the build has none.
QString appShortVersion();

// The base address of the product's feeds: the setting AnnouncementService::kFeedBaseKey
// when it is set and not empty, else the product's web site.
QString feedBaseURL(const UserDefaults& defaults);
// A request for a feed: one try, fresh from the network, given up after 10 s.
QNetworkRequest feedRequest(const QUrl& url);

// Fetches the announcement feed, picks the message for this copy and shows it in the branded
// popup; a dismissed message is remembered in "motd.dismissedIDs" and not shown again unless
// it is mandatory. A feed that does not load or decode shows nothing and logs one line.
class AnnouncementService : public QObject {
  Q_OBJECT

 public:
  // The setting that points the feed elsewhere (tests use a local server); the product's
  // web site when unset or empty.
  static constexpr const char* kFeedBaseKey = "announcementFeedBaseURL";
  static constexpr const char* kDismissedKey = "motd.dismissedIDs";

  explicit AnnouncementService(UserDefaults& defaults, QObject* parent = nullptr);

  // The feed's address under `base`, with the version, "linux" and the stable channel.
  static QUrl feedURL(const QString& base, const QString& version);
  // What the popup shows; only https links become buttons.
  static PopupConfig popupConfig(const Announcement& announcement);

  // Calls `done` on the main thread with the message to show now, or nothing.
  void nextAnnouncement(std::function<void(std::optional<Announcement>)> done);
  void present(const Announcement& announcement);
  void dismiss(const QString& id);
  QStringList dismissedIDs() const;

 private:
  UserDefaults& defaults_;
  QNetworkAccessManager network_;
};

}  // namespace glimra
