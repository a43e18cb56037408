#pragma once

#include <QUrl>
#include <QWebEngineView>
#include <functional>
#include <optional>

#include "platform/clock.h"
#include "ui/popup/popup_config.h"

namespace glimra {

// The script that hands the body to the page: renderAnnouncement or renderText called with
// the text as the first element of a JSON array, so it arrives unchanged whatever it holds.
QString popupRenderScript(const PopupBody& body);

// The body height for a measured page height: a number is kept between 80 pt and
// `maxHeight`; anything else gives nothing.
std::optional<qreal> popupBodyHeight(const QVariant& measured, qreal maxHeight);

// Only secure web links leave the popup, and only for the desktop's browser.
bool isOpenableLink(const QUrl& url);

// What decides whether the web engine can show pages in this process. The engine ends the
// whole process when it cannot start its sandbox (as root, unless the sandbox is turned off)
// or find its helper program; a popup asks first and shows its text plainly instead.
struct WebEngineEnvironment {
  bool runsAsRoot = false;
  bool sandboxDisabled = false;
  bool helperFound = true;

  // This process: the user it runs as, QTWEBENGINE_DISABLE_SANDBOX or "--no-sandbox" in
  // QTWEBENGINE_CHROMIUM_FLAGS, and the helper at QTWEBENGINEPROCESS_PATH or where Qt keeps it.
  static WebEngineEnvironment current();
};
bool webEngineCanStart(const WebEngineEnvironment& environment);

// The bundled announcement page: in the folder "Announcement", else at the root; empty
// when there is none.
QUrl announcementPageUrl();

// The popup's body: the bundled page with the message rendered into it. The view never
// leaves its page and loads nothing from outside the application; links the page posts
// through its bridge, links it clicks and links it asks a new window for go to `openUrl`
// when they are https links and are dropped otherwise.
class BrandedWebView : public QWebEngineView {
  Q_OBJECT

 public:
  BrandedWebView(PopupBody body, qreal maxHeight, QWidget* parent = nullptr,
                 Clock& clock = Clock::system(), QUrl pageUrl = announcementPageUrl());
  ~BrandedWebView() override;

  const QUrl& pageUrl() const { return pageUrl_; }
  bool measuredOnce() const { return measuredOnce_; }

  // Called by the page's bridge: opens the URL when it is an https link from our page.
  void openExternalFromPage(const QString& url);

 signals:
  // A height for the body, already limited.
  void heightMeasured(qreal height);
  // The page's process ended or could not start: the page shows nothing any more.
  void failed();
  // The first measurement completed (with a number or not).
  void measured();
  void openUrl(const QUrl& url);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void showLook();
  void render();
  void measureHeight();

  PopupBody body_;
  qreal maxHeight_;
  Clock& clock_;
  QUrl pageUrl_;
  bool measuredOnce_ = false;
  bool pageLoaded_ = false;
  std::optional<Clock::TimerId> remeasure_;
};

}  // namespace glimra
