/*
 * Loads the announcement feed over the network, hands the message chosen for this copy to a
 * callback and shows a message as a popup. The request is built from the stored base address and
 * the build's version; the reply is checked, decoded and filtered against the dismissed ids.
 * Closing the loop, the popup's callback adds the id to the stored list, which the next fetch
 * reads again. That list lives only in the user defaults, so no copy here can go stale.
 */
#include "app/announcement_service.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrlQuery>

#include "app/app_commands.h"
#include "platform/debug_log.h"
#include "platform/user_defaults.h"
#include "ui/popup/glim_popup_window_controller.h"
#include "ui/settings/build_info.h"

namespace glimra {

namespace {

constexpr int kTimeoutMs = 10'000;
const QString kPlatform = QStringLiteral("linux");

// Without network this happens at every start: it is no news to the user at the terminal.
void logFeedFailure(const QString& reason) {
  logDebugLine("[Announcements] No announcement: " + reason.toStdString());
}

QString iconName(AnnouncementSeverity severity) {
  switch (severity) {
    case AnnouncementSeverity::warning:
      return QStringLiteral("exclamationmark.triangle.fill");
    case AnnouncementSeverity::critical:
      return QStringLiteral("exclamationmark.octagon.fill");
    case AnnouncementSeverity::info:
      break;
  }
  return QStringLiteral("info.circle.fill");
}

Color headerColor(AnnouncementSeverity severity) {
  switch (severity) {
    case AnnouncementSeverity::warning:
      return Color::signalOrange();
    case AnnouncementSeverity::critical:
      return Color::signalRed();
    case AnnouncementSeverity::info:
      break;
  }
  return Color::cmyCyan();
}

}  // namespace

QString appShortVersion() {
  const QString version = QString::fromUtf8(build_info::version);
  return version.isEmpty() ? QStringLiteral("0.0.0") : version;
}

// An empty stored text counts as unset, so clearing the setting brings back the product's site.
QString feedBaseURL(const UserDefaults& defaults) {
  const std::string stored =
      defaults.text(AnnouncementService::kFeedBaseKey).value_or(std::string());
  return stored.empty() ? AppCommands::productSiteURL() : QString::fromStdString(stored);
}

QNetworkRequest feedRequest(const QUrl& url) {
  QNetworkRequest request(url);
  request.setTransferTimeout(kTimeoutMs);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  return request;
}

AnnouncementService::AnnouncementService(UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {}

QUrl AnnouncementService::feedURL(const QString& base, const QString& version) {
  // One trailing slash is cut so that the joined path does not get a double one.
  QUrl url(base.endsWith(u'/') ? base.chopped(1) + QStringLiteral("/motd/feed.json")
                               : base + QStringLiteral("/motd/feed.json"),
           QUrl::StrictMode);
  // Text without a scheme can parse as a relative address with no host; the empty result tells
  // nextAnnouncement to give up before any request.
  if (!url.isValid() || url.host().isEmpty()) return {};
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("app"), version);
  query.addQueryItem(QStringLiteral("os"), kPlatform);
  query.addQueryItem(QStringLiteral("ch"), QStringLiteral("stable"));
  url.setQuery(query);
  return url;
}

PopupConfig AnnouncementService::popupConfig(const Announcement& announcement) {
  PopupConfig config;
  config.windowTitle = QStringLiteral("Glimra Announcements");
  config.headerIcon = iconName(announcement.severity);
  config.headerColor = headerColor(announcement.severity);
  config.headerTitle = announcement.title;
  config.body = PopupBody::markdown(announcement.body);
  config.primaryLabel = QStringLiteral("Dismiss");
  for (const AnnouncementAction& action :
       announcement.actions.value_or(std::vector<AnnouncementAction>{})) {
    // A feed may only send the reader to secure web pages, never to other schemes.
    const QUrl url(action.url, QUrl::StrictMode);
    // A refused link loses only its own button; the message still shows with the others.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) continue;
    config.actions.push_back({action.label, url});
  }
  config.width = 560;
  config.maxBodyHeight = 460;
  return config;
}

// With an invalid address `done` runs before this method returns, otherwise later from the event
// loop, so a caller must be ready for both.
void AnnouncementService::nextAnnouncement(std::function<void(std::optional<Announcement>)> done) {
  const QUrl url = feedURL(feedBaseURL(defaults_), appShortVersion());
  if (url.isEmpty()) {
    logFeedFailure(QStringLiteral("the feed address is not valid"));
    done(std::nullopt);
    return;
  }
  QNetworkReply* reply = network_.get(feedRequest(url));
  // `this` as context ties the callback to the service, whose settings it reads.
  connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
    // Deferred, because the reply is still emitting the signal that runs this code and is read
    // further down.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP answer arrived. Qt also reports an error for answers such as 404;
    // those go on to the next check, so the log names the status.
    if (reply->error() != QNetworkReply::NoError && status == 0) {
      logFeedFailure(reply->errorString());
      done(std::nullopt);
      return;
    }
    if (status < 200 || status > 299) {
      logFeedFailure(QStringLiteral("the feed answered with status %1").arg(status));
      done(std::nullopt);
      return;
    }
    const auto feed = AnnouncementFeed::decode(reply->readAll());
    if (!feed) {
      logFeedFailure(QStringLiteral("the feed could not be read"));
      done(std::nullopt);
      return;
    }
    // Read when the reply arrives, not when the request starts, so a dismissal made in between
    // counts.
    const QStringList dismissed = dismissedIDs();
    done(chooseAnnouncement(*feed, appShortVersion(), kPlatform, QDateTime::currentDateTimeUtc(),
                            QSet<QString>(dismissed.begin(), dismissed.end())));
  });
}

void AnnouncementService::present(const Announcement& announcement) {
  // The popup may call back after the service is gone; the guarded pointer is null by then and the
  // dismissal is skipped. The id is copied, so the announcement need not outlive this call.
  QPointer<AnnouncementService> service = this;
  GlimPopupWindowController::open(popupConfig(announcement), [service, id = announcement.id] {
    if (service) service->dismiss(id);
  });
}

QStringList AnnouncementService::dismissedIDs() const {
  QStringList ids;
  const auto list = defaults_.list(kDismissedKey);
  if (!list || !list->is_array()) return ids;
  for (const auto& entry : *list) {
    // One entry that is not text voids the whole list, including ids read before it.
    if (!entry.is_string()) return {};
    ids.append(QString::fromStdString(entry.get<std::string>()));
  }
  return ids;
}

void AnnouncementService::dismiss(const QString& id) {
  QStringList ids = dismissedIDs();
  // An id already stored is not written twice, as when a mandatory message is dismissed again.
  if (ids.contains(id)) return;
  ids.append(id);
  // The setting is replaced as a whole, so the list is rebuilt with the old ids first and the new
  // one last.
  json::Value list = json::Value::array();
  for (const QString& entry : ids) list.push_back(entry.toStdString());
  defaults_.setValue(kDismissedKey, std::move(list));
}

}  // namespace glimra
