#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <optional>

namespace glimra {

class Dialogs;
class UserDefaults;

// The newest release the update feed names.
struct ReleaseInfo {
  QString version;
  QUrl pageURL;  // https only; empty when the feed gave none
};

// Tells the user when a newer release exists; it never downloads or runs anything, it only
// offers the release's web page. One check when the application starts (silent unless there
// is news) and one each time the user asks (which always answers).
class AppUpdater : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kFeedPath = "/updates/linux.json";

  AppUpdater(UserDefaults& defaults, Dialogs& dialogs, QObject* parent = nullptr);

  // The automatic check at launch; later calls do nothing.
  void start();
  // "Check for Updates...".
  void checkForUpdates();

  // The release the feed's bytes name, or nothing when they are not a release.
  static std::optional<ReleaseInfo> decodeRelease(const QByteArray& bytes);

 signals:
  void checkFinished();

 private:
  void check(bool userAsked);
  void answer(const std::optional<ReleaseInfo>& release, bool userAsked);

  UserDefaults& defaults_;
  Dialogs& dialogs_;
  QNetworkAccessManager network_;
  bool started_ = false;
};

}  // namespace glimra
