#include "ui/popup/branded_web_view.h"

#include <unistd.h>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLibraryInfo>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "ui/kit/appearance.h"

namespace glimra {
namespace {

using namespace std::chrono_literals;

// The script that gives the page the look it is drawn in. The web engine keeps a light or dark
// preference of its own, which does not follow the desktop's, so the page is told.
QString lookScript(Appearance look) {
  return QStringLiteral("document.documentElement.dataset.look = '%1'")
      .arg(look == Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light"));
}

QUrl withoutFragment(const QUrl& url) {
  return url.adjusted(QUrl::RemoveFragment);
}

// Keeps the page to the application's own files: nothing is fetched from the network or
// from the disk, so a message cannot pull in outside content or report its reading.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QString scheme = info.requestUrl().scheme();
    if (scheme != QLatin1String("qrc") && scheme != QLatin1String("data")) info.block(true);
  }
};

// The page stays where it is: every navigation but the load of its own page is refused,
// and a clicked link goes to the browser instead.
class BrandedPage : public QWebEnginePage {
 public:
  BrandedPage(QWebEngineProfile* profile, BrandedWebView* view)
      : QWebEnginePage(profile, view), view_(view) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    if (isMainFrame && withoutFragment(url) == withoutFragment(view_->pageUrl())) return true;
    if (type == NavigationTypeLinkClicked && isOpenableLink(url)) emit view_->openUrl(url);
    return false;
  }

  // A new window's page only catches where the window was to go, and the link goes to the
  // browser like the page's own links.
  QWebEnginePage* createWindow(WebWindowType) override;

 private:
  BrandedWebView* view_;
};

// The page of a window the popup's page asked for: it hands the first place it is sent to
// the browser, when that is a secure web link, and goes away.
class NewWindowCatcher : public QWebEnginePage {
 public:
  NewWindowCatcher(QWebEngineProfile* profile, BrandedWebView* view)
      : QWebEnginePage(profile, view), view_(view) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    if (!isMainFrame || caught_) return false;
    // A window opened by script starts empty before it is sent on.
    if (url.isEmpty() || url.scheme() == QLatin1String("about")) return true;
    caught_ = true;
    if (isOpenableLink(url)) emit view_->openUrl(url);
    deleteLater();
    return false;
  }

 private:
  BrandedWebView* view_;
  bool caught_ = false;
};

QWebEnginePage* BrandedPage::createWindow(WebWindowType) {
  return new NewWindowCatcher(profile(), view_);
}

// The object the page reaches as `bridge` over the web channel.
class PageBridge : public QObject {
  Q_OBJECT

 public:
  explicit PageBridge(BrandedWebView* view) : QObject(view), view_(view) {}

  Q_INVOKABLE void openExternal(const QString& url) { view_->openExternalFromPage(url); }

 private:
  BrandedWebView* view_;
};

}  // namespace

QString popupRenderScript(const PopupBody& body) {
  const QString function = body.kind == PopupBody::Kind::markdown
                               ? QStringLiteral("renderAnnouncement")
                               : QStringLiteral("renderText");
  const QByteArray json = QJsonDocument(QJsonArray{body.text}).toJson(QJsonDocument::Compact);
  return function + u'(' + QString::fromUtf8(json) + QStringLiteral("[0])");
}

std::optional<qreal> popupBodyHeight(const QVariant& measured, qreal maxHeight) {
  bool isNumber = false;
  const double height = measured.toDouble(&isNumber);
  const auto type = measured.typeId();
  const bool numeric = type == QMetaType::Double || type == QMetaType::Int ||
                       type == QMetaType::LongLong || type == QMetaType::UInt ||
                       type == QMetaType::ULongLong;
  if (!numeric || !isNumber || !std::isfinite(height)) return std::nullopt;
  return std::min(maxHeight, std::max<qreal>(80, height));
}

bool isOpenableLink(const QUrl& url) {
  return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

WebEngineEnvironment WebEngineEnvironment::current() {
  WebEngineEnvironment environment;
  environment.runsAsRoot = geteuid() == 0;
  const QString flags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS");
  environment.sandboxDisabled =
      qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") == QLatin1String("1") ||
      flags.split(u' ', Qt::SkipEmptyParts).contains(QStringLiteral("--no-sandbox"));
  QString helper = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
  if (helper.isEmpty()) {
    helper = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) +
             QStringLiteral("/QtWebEngineProcess");
  }
  environment.helperFound = QFileInfo(helper).isExecutable();
  return environment;
}

bool webEngineCanStart(const WebEngineEnvironment& environment) {
  if (!environment.helperFound) return false;
  return !environment.runsAsRoot || environment.sandboxDisabled;
}

QUrl announcementPageUrl() {
  for (const char* path : {":/Announcement/announcement.html", ":/announcement.html"}) {
    if (QFile::exists(QString::fromLatin1(path))) {
      return QUrl(QStringLiteral("qrc") + QString::fromLatin1(path));
    }
  }
  return {};
}

BrandedWebView::BrandedWebView(PopupBody body, qreal maxHeight, QWidget* parent, Clock& clock,
                               QUrl pageUrl)
    : QWebEngineView(parent),
      body_(std::move(body)),
      maxHeight_(maxHeight),
      clock_(clock),
      pageUrl_(std::move(pageUrl)) {
  // A private, off-the-record profile: no cookies, cache or storage outlive the popup. The
  // page owns it, so the page is gone before its profile is torn down.
  auto* profile = new QWebEngineProfile;
  profile->setUrlRequestInterceptor(new LocalOnlyInterceptor(profile));
  auto* page = new BrandedPage(profile, this);
  profile->setParent(page);
  QWebEngineSettings* settings = page->settings();
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  auto* channel = new QWebChannel(page);
  channel->registerObject(QStringLiteral("bridge"), new PageBridge(this));
  page->setWebChannel(channel);
  connect(page, &QWebEnginePage::renderProcessTerminated, this,
          [this](QWebEnginePage::RenderProcessTerminationStatus status) {
            if (status != QWebEnginePage::NormalTerminationStatus) emit failed();
          });
  setPage(page);
  setContextMenuPolicy(Qt::NoContextMenu);
  connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
    if (!ok) return;
    pageLoaded_ = true;
    showLook();
    render();
  });
  if (!pageUrl_.isEmpty()) page->load(pageUrl_);
}

BrandedWebView::~BrandedWebView() {
  if (remeasure_) clock_.stop(*remeasure_);
}

void BrandedWebView::openExternalFromPage(const QString& url) {
  // Only our own page speaks over the bridge; anything else it might have become is ignored.
  if (withoutFragment(page()->url()) != withoutFragment(pageUrl_)) return;
  const QUrl parsed(url, QUrl::StrictMode);
  if (isOpenableLink(parsed)) emit openUrl(parsed);
}

void BrandedWebView::changeEvent(QEvent* event) {
  QWebEngineView::changeEvent(event);
  // A page still loading takes the look once it has loaded.
  if (event->type() == QEvent::PaletteChange && pageLoaded_) showLook();
}

void BrandedWebView::showLook() {
  page()->runJavaScript(lookScript(appearanceOf(*this)));
}

void BrandedWebView::render() {
  QPointer<BrandedWebView> self(this);
  page()->runJavaScript(popupRenderScript(body_), [self](const QVariant&) {
    if (!self) return;
    self->measureHeight();
    if (self->remeasure_) self->clock_.stop(*self->remeasure_);
    // Fonts and late layout can still change the height; look once more a moment later.
    self->remeasure_ = self->clock_.schedule(350ms, [self] {
      if (!self) return;
      self->remeasure_.reset();
      self->measureHeight();
    });
  });
}

void BrandedWebView::measureHeight() {
  QPointer<BrandedWebView> self(this);
  page()->runJavaScript(QStringLiteral("Math.ceil(document.body.scrollHeight)"),
                        [self](const QVariant& result) {
                          if (!self) return;
                          if (const auto height = popupBodyHeight(result, self->maxHeight_)) {
                            emit self->heightMeasured(*height);
                          }
                          if (self->measuredOnce_) return;
                          self->measuredOnce_ = true;
                          emit self->measured();
                        });
}

}  // namespace glimra

#include "branded_web_view.moc"
