/*
 * Fetches a small JSON feed, decodes it into a release or nothing, and compares that with the
 * running version. The launch check and the user's own both go through check, whose userAsked flag
 * travels with the reply into answer and decides whether a failure or a lack of news is shown. The
 * reply arrives through the event loop, so checkFinished follows only once answer has returned.
 */
#include "app/app_updater.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include "app/announcement.h"
#include "app/announcement_service.h"
#include "platform/debug_log.h"
#include "platform/dialogs.h"
#include "platform/json.h"
#include "platform/user_defaults.h"

namespace glimra {

namespace {

constexpr qsizetype kMaxBytes = 64 * 1024;

}  // namespace

AppUpdater::AppUpdater(UserDefaults& defaults, Dialogs& dialogs, QObject* parent)
    : QObject(parent), defaults_(defaults), dialogs_(dialogs) {}

std::optional<ReleaseInfo> AppUpdater::decodeRelease(const QByteArray& bytes) {
  // Exactly 65536 bytes still pass; a longer body is dropped before parsing.
  if (bytes.size() > kMaxBytes) return std::nullopt;
  try {
    const json::Value root = json::Value::parse(bytes.constBegin(), bytes.constEnd());
    if (!root.is_object() || !root.contains("version") || !root["version"].is_string()) {
      return std::nullopt;
    }
    ReleaseInfo release{QString::fromStdString(root["version"].get<std::string>()), {}};
    // A missing, malformed or non-https address leaves pageURL empty but keeps the release, so the
    // news is still told, without a download button.
    if (root.contains("url") && root["url"].is_string()) {
      const QUrl url(QString::fromStdString(root["url"].get<std::string>()), QUrl::StrictMode);
      if (url.isValid() && url.scheme() == QLatin1String("https")) release.pageURL = url;
    }
    return release;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void AppUpdater::start() {
  if (started_) return;
  started_ = true;
  check(false);
}

void AppUpdater::checkForUpdates() {
  check(true);
}

void AppUpdater::check(bool userAsked) {
  QNetworkReply* reply =
      network_.get(feedRequest(QUrl(feedBaseURL(defaults_) + QLatin1String(kFeedPath))));
  // With this as context, the handler is dropped if the updater is destroyed first.
  connect(reply, &QNetworkReply::finished, this, [this, reply, userAsked] {
    reply->deleteLater();
    // Without an HTTP response the attribute is unset and reads as 0, which fails the range test
    // below like a 404 would.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    std::optional<ReleaseInfo> release;
    if (status >= 200 && status <= 299) release = decodeRelease(reply->readAll());
    // Without network this happens at every start; the user who asked is told by an alert.
    if (!release) logDebugLine("[Updates] The update feed could not be read");
    answer(release, userAsked);
    emit checkFinished();
  });
}

void AppUpdater::answer(const std::optional<ReleaseInfo>& release, bool userAsked) {
  Alert alert;
  alert.style = Alert::Style::informational;
  if (!release) {
    if (!userAsked) return;
    alert.message = QStringLiteral("Could Not Check for Updates");
    alert.informativeText = QStringLiteral("The update information could not be loaded.");
    dialogs_.runAlert(alert);
    return;
  }
  const QString current = appShortVersion();
  if (compareVersions(release->version, current) <= 0) {
    if (!userAsked) return;
    alert.message = QStringLiteral("You\u2019re up to date");
    alert.informativeText = QStringLiteral("Glimra %1 is the newest version.").arg(current);
    dialogs_.runAlert(alert);
    return;
  }
  alert.message = QStringLiteral("A new version of Glimra is available");
  alert.informativeText =
      QStringLiteral("Glimra %1 is available; you have %2.").arg(release->version, current);
  if (release->pageURL.isEmpty()) {
    dialogs_.runAlert(alert);
    return;
  }
  alert.buttons = {QStringLiteral("Open Download Page"), QStringLiteral("Later")};
  // Button 0 is the first in the list above, Open Download Page; another answer opens nothing.
  if (dialogs_.runAlert(alert).button == 0) dialogs_.openUrl(release->pageURL);
}

}  // namespace glimra
