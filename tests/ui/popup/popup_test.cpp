#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <memory>

#include "support/event_wait.h"
#include "support/virtual_clock.h"
#include "ui/kit/appearance.h"
#include "ui/kit/glim_button.h"
#include "ui/popup/branded_web_view.h"
#include "ui/popup/glim_popup_view.h"
#include "ui/popup/glim_popup_window_controller.h"
#include "ui/popup/popup_placement.h"

namespace glimra {
namespace {

using namespace std::chrono_literals;

// Runs script in the view's page and waits for its result.
QVariant evaluate(BrandedWebView& view, const QString& script) {
  QVariant result;
  bool done = false;
  view.page()->runJavaScript(script, [&](const QVariant& value) {
    result = value;
    done = true;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, testing::kEventWaitCapMs))
      << script.toStdString();
  return result;
}

TEST(Popup, LimitsTheMeasuredBodyHeight) {
  EXPECT_EQ(popupBodyHeight(50, 460), 80);
  EXPECT_EQ(popupBodyHeight(200, 460), 200);
  EXPECT_EQ(popupBodyHeight(1000.0, 460), 460);
  EXPECT_EQ(popupBodyHeight(QVariant("300"), 460), std::nullopt);
  EXPECT_EQ(popupBodyHeight(QVariant(), 460), std::nullopt);
}

TEST(Popup, OpensOnlySecureWebLinks) {
  EXPECT_TRUE(isOpenableLink(QUrl("https://example.com/news")));
  for (const char* url : {"http://example.com", "javascript:alert(1)", "file:///etc/passwd",
                          "mailto:a@example.com", "https://", "qrc:/Announcement/x.html", ""}) {
    EXPECT_FALSE(isOpenableLink(QUrl(url))) << url;
  }
}

TEST(Popup, HandsAnyTextToThePageAsText) {
  EXPECT_EQ(popupRenderScript(PopupBody::plain("a")), "renderText([\"a\"][0])");
  EXPECT_TRUE(popupRenderScript(PopupBody::markdown("a")).startsWith("renderAnnouncement("));

  testing::VirtualClock clock;
  const QString hostile =
      "quote \" backslash \\ line\nbreak </script><img src=x onerror=alert(1)>"
      "<b>bold</b> \u2028 end";
  BrandedWebView view(PopupBody::plain(hostile), 460, nullptr, clock);
  ASSERT_FALSE(view.pageUrl().isEmpty());
  QSignalSpy measured(&view, &BrandedWebView::measured);
  view.resize(400, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return measured.count() > 0; }, testing::kEventWaitCapMs));
  EXPECT_EQ(evaluate(view, "document.getElementById('content').textContent").toString(), hostile);
  EXPECT_EQ(evaluate(view, "document.querySelectorAll('#content img, #content b').length").toInt(),
            0);
}

TEST(Popup, RendersMarkdownWithoutMarkupFromTheText) {
  testing::VirtualClock clock;
  BrandedWebView view(
      PopupBody::markdown("# News\n\nA **bold** [link](https://example.com) <i>raw</i>\n\n- one"),
      460, nullptr, clock);
  QSignalSpy measured(&view, &BrandedWebView::measured);
  QSignalSpy heights(&view, &BrandedWebView::heightMeasured);
  view.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return measured.count() > 0; }, testing::kEventWaitCapMs));
  EXPECT_EQ(evaluate(view, "document.querySelector('#content h1').textContent").toString(), "News");
  EXPECT_EQ(
      evaluate(view, "document.querySelectorAll('#content strong, #content li').length").toInt(),
      2);
  EXPECT_EQ(evaluate(view, "document.querySelectorAll('#content i').length").toInt(), 0);
  ASSERT_GE(heights.count(), 1);
  EXPECT_GE(heights.at(0).at(0).toDouble(), 80);
  // The page is measured again a moment later.
  clock.advance(350ms);
  EXPECT_TRUE(QTest::qWaitFor([&] { return heights.count() >= 2; }, testing::kEventWaitCapMs));
}

TEST(Popup, KeepsToItsPageAndSendsSecureLinksOut) {
  testing::VirtualClock clock;
  BrandedWebView view(PopupBody::plain("x"), 460, nullptr, clock);
  QSignalSpy measured(&view, &BrandedWebView::measured);
  QSignalSpy opened(&view, &BrandedWebView::openUrl);
  view.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return measured.count() > 0; }, testing::kEventWaitCapMs));

  evaluate(view,
           "openExternal('javascript:alert(1)'); openExternal('http://example.com');"
           "openExternal('https://example.com/post'); 1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened.count() > 0; }, testing::kEventWaitCapMs));
  EXPECT_EQ(opened.at(0).at(0).toUrl(), QUrl("https://example.com/post"));

  // A clicked link goes to the browser; the view itself never leaves its page.
  evaluate(view,
           "const a = document.createElement('a'); a.href = 'https://example.com/clicked';"
           "document.body.appendChild(a); a.click(); 1");
  EXPECT_TRUE(QTest::qWaitFor([&] { return opened.count() > 1; }, testing::kEventWaitCapMs));
  EXPECT_EQ(opened.last().at(0).toUrl(), QUrl("https://example.com/clicked"));
  evaluate(view, "location.href = 'http://example.com/away'; 1");
  QTest::qWait(300);
  EXPECT_EQ(view.page()->url(), view.pageUrl());
  EXPECT_EQ(evaluate(view, "typeof renderText").toString(), "function");
  EXPECT_EQ(opened.count(), 2);

  // A link asking for a new window goes to the browser too. The page opens no windows by
  // script on its own; here script stands in for a user's click on a link with a target,
  // which asks for a window the same way.
  view.page()->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
  evaluate(view, "window.open('http://example.com/plain'); 1");
  evaluate(view, "window.open('https://example.com/new', '_blank'); 1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened.count() > 2; }, testing::kEventWaitCapMs));
  QTest::qWait(300);
  ASSERT_EQ(opened.count(), 3);
  EXPECT_EQ(opened.last().at(0).toUrl(), QUrl("https://example.com/new"));
  EXPECT_EQ(view.page()->url(), view.pageUrl());
}

// The page's text takes the look of the window it sits in, whatever the web engine itself
// prefers, and changes with it while the page is open.
TEST(Popup, ThePageTakesTheLookOfItsWindow) {
  testing::VirtualClock clock;
  QWidget window;
  window.setPalette(paletteFor(Appearance::dark));
  auto* view = new BrandedWebView(PopupBody::plain("text"), 460, &window, clock);
  QSignalSpy measured(view, &BrandedWebView::measured);
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return measured.count() > 0; }, testing::kEventWaitCapMs));
  const QString textColor = QStringLiteral("getComputedStyle(document.body).color");
  EXPECT_EQ(evaluate(*view, textColor).toString(), "rgb(216, 213, 222)");

  window.setPalette(paletteFor(Appearance::light));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return evaluate(*view, textColor).toString() == "rgb(58, 47, 70)"; },
                      testing::kEventWaitCapMs));
}

PopupConfig announcement() {
  return {"Glimra",
          QString("info.circle.fill"),
          Color::cmyCyan(),
          QString("New version"),
          PopupBody::markdown("Hello"),
          "Dismiss",
          {{"Read more", QUrl("https://example.com/more")}},
          560,
          460};
}

TEST(Popup, RevealsOnceMeasuredAndDismissesOnceHoweverClosed) {
  enum class Close { primary, escape, closeButton };
  for (const Close how : {Close::primary, Close::escape, Close::closeButton}) {
    testing::VirtualClock clock;
    int dismissed = 0;
    std::vector<QUrl> opened;
    auto* controller = GlimPopupWindowController::open(
        announcement(), [&] { ++dismissed; }, clock,
        [&](const QUrl& url) { opened.push_back(url); });
    QPointer<QDialog> window = controller->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowOpacity(), 0.0);
    EXPECT_EQ(GlimPopupWindowController::openControllers().size(), 1u);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return controller->isRevealed(); }, testing::kEventWaitCapMs));
    EXPECT_EQ(window->windowOpacity(), 1.0);
    EXPECT_EQ(window->width(), 560);
    EXPECT_EQ(window->windowTitle(), "Glimra");

    // A link button opens its URL and leaves the popup open.
    controller->view()->actionButtons().at(0)->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://example.com/more"));
    EXPECT_EQ(dismissed, 0);

    switch (how) {
      case Close::primary:
        controller->view()->primaryButton()->click();
        break;
      case Close::escape:
        QTest::keyClick(controller->view(), Qt::Key_Escape);
        break;
      case Close::closeButton:
        window->close();
        break;
    }
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(GlimPopupWindowController::openControllers().empty());
    QTest::qWait(10);
    EXPECT_FALSE(window);
  }
}

// A popup open while the desktop turns dark turns dark with it.
TEST(Popup, FollowsTheApplicationsLookWhileOpen) {
  const QPalette kept = QApplication::palette();
  QApplication::setPalette(paletteFor(Appearance::light));
  testing::VirtualClock clock;
  auto* controller = GlimPopupWindowController::open(
      announcement(), [] {}, clock, [](const QUrl&) {});
  EXPECT_EQ(appearanceOf(*controller->view()), Appearance::light);
  QApplication::setPalette(paletteFor(Appearance::dark));
  QCoreApplication::processEvents();
  EXPECT_EQ(appearanceOf(*controller->view()), Appearance::dark);
  EXPECT_EQ(controller->window()->grab().toImage().pixelColor(2, 2), popupBackgroundColor().dark);
  controller->window()->close();
  QApplication::setPalette(kept);
}

// The popup keeps in front of the window it opens over, not of every window: an alert that
// opens with it (the update check's, at the same moment after the start) comes in front and
// keeps the keys, and one already up stays in front of a popup that shows after it. Over the
// alert, the popup is seen but cannot be used: its Dismiss waits for the alert's answer.
TEST(Popup, AnAlertOpenedWithThePopupComesInFrontOfIt) {
  testing::VirtualClock clock;
  QWidget window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* first = GlimPopupWindowController::open(
      announcement(), [] {}, clock, [](const QUrl&) {});
  first->reveal();
  EXPECT_FALSE(first->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(first->window()->parentWidget(), &window);

  QPointer<QDialog> second;
  {
    QMessageBox alert(QMessageBox::Information, QString(), "A new version of Glimra is available",
                      QMessageBox::Ok, &window);
    alert.setWindowModality(Qt::ApplicationModal);
    alert.show();
    alert.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&alert));
    auto* controller = GlimPopupWindowController::open(
        announcement(), [] {}, clock, [](const QUrl&) {});
    second = controller->window();
    controller->reveal();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &alert);
    // It belongs to the window, not to the alert, which takes what it owns when it goes.
    EXPECT_EQ(second->parentWidget(), &window);
  }
  ASSERT_TRUE(second);
  first->window()->close();
  second->close();
}

TEST(Popup, FallsBackToRevealingAfterAWhile) {
  testing::VirtualClock clock;
  auto* controller = GlimPopupWindowController::open(
      announcement(), [] {}, clock, [](const QUrl&) {});
  // Without waiting for the page, the fallback reveals the popup at 1.2 s.
  clock.advance(1200ms);
  EXPECT_TRUE(controller->isRevealed());
  controller->window()->close();
}

// The framed popup sits centred over the window it opened over, moved the least it must to be
// inside the screen's available area; one larger than the area keeps its title bar inside.
TEST(Popup, IsPlacedCentredOverItsWindowInsideTheScreen) {
  const QRect available(0, 30, 1000, 970);
  const QMargins frame(2, 28, 2, 2);
  const struct {
    const char* name;
    QSize size;
    std::optional<QRect> over;
    QPoint expected;
  } cases[] = {
      {"centred", {600, 400}, QRect(100, 100, 800, 600), {200, 213}},
      {"no window: centred in the area", {600, 400}, std::nullopt, {200, 328}},
      {"a tall popup over a low window: bottom on the screen's",
       {680, 695},
       QRect(100, 500, 800, 500),
       {160, 303}},
      {"a window off the left edge", {600, 400}, QRect(-700, 100, 800, 600), {2, 213}},
      {"taller than the area: the title bar stays in",
       {600, 1200},
       QRect(100, 100, 800, 600),
       {200, 58}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QPoint topLeft = popupContentTopLeft(c.size, frame, c.over, available);
    EXPECT_EQ(topLeft, c.expected);
  }
}

// A body measured only after the popup showed (a page that lays out late, as the fallback
// reveal at 1.2 s then meets) grows the popup, which is placed again at its new size: centred
// over its window and inside the screen, not grown down past the screen's bottom.
TEST(Popup, IsPlacedAgainWhenItsBodyIsMeasuredLate) {
  const struct {
    const char* name;
    bool roomBelow;
  } cases[] = {{"a window in the middle", true}, {"a window low on the screen", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::VirtualClock clock;
    QWidget window;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(400, 150);
    window.setGeometry(c.roomBelow ? QRect(screen.center() - QPoint(200, 75), size)
                                   : QRect(screen.bottomLeft() + QPoint(200, -160), size));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    PopupConfig config = announcement();
    config.maxBodyHeight = 360;
    // A body as long as the page can show: a measurement of the page itself, whenever it comes,
    // agrees with the stand-in below.
    config.body = PopupBody::plain(QString("Notice\n").repeated(200));
    auto* controller = GlimPopupWindowController::open(
        config, [] {}, clock, [](const QUrl&) {});
    ASSERT_NE(controller->view()->body(), nullptr);
    controller->reveal();
    QDialog* popup = controller->window();
    const int first = popup->height();
    ASSERT_EQ(controller->view()->bodyHeight(), 140) << "shown before the page measured";

    // The stand-in for the page's late measurement.
    emit controller->view()->body()->heightMeasured(360);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->height() > first; }, testing::kEventWaitCapMs));
    QCoreApplication::processEvents();

    const QRect placed = popup->frameGeometry();
    const QRect available = popup->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(placed))
        << placed.top() << ".." << placed.bottom() << " in " << available.bottom();
    EXPECT_NEAR(placed.center().x(), window.frameGeometry().center().x(), 1);
    if (c.roomBelow) {
      EXPECT_NEAR(placed.center().y(), window.frameGeometry().center().y(), 1);
    } else {
      EXPECT_EQ(placed.bottom(), available.bottom()) << "moved up no more than it must";
    }
    popup->close();
  }
}

TEST(Popup, TwoPopupsLiveAndCloseIndependently) {
  testing::VirtualClock clock;
  int first = 0;
  int second = 0;
  auto* a = GlimPopupWindowController::open(
      announcement(), [&] { ++first; }, clock, [](const QUrl&) {});
  auto* b = GlimPopupWindowController::open(
      announcement(), [&] { ++second; }, clock, [](const QUrl&) {});
  EXPECT_EQ(GlimPopupWindowController::openControllers().size(), 2u);
  a->window()->close();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(GlimPopupWindowController::openControllers(), std::vector{b});
  b->window()->close();
  EXPECT_EQ(second, 1);
}

TEST(Popup, LinkButtonsOpenOnlySecureWebLinks) {
  testing::VirtualClock clock;
  PopupConfig config = announcement();
  config.actions = {{"Local", QUrl("file:///etc/passwd")}, {"Web", QUrl("https://example.com")}};
  GlimPopupView view(config, nullptr, clock);
  QSignalSpy opened(&view, &GlimPopupView::openUrlRequested);
  view.actionButtons().at(0)->click();
  view.actionButtons().at(1)->click();
  ASSERT_EQ(opened.count(), 1);
  EXPECT_EQ(opened.at(0).at(0).toUrl(), QUrl("https://example.com"));
}

TEST(Popup, HeaderOnlyWithATitle) {
  testing::VirtualClock clock;
  PopupConfig config = announcement();
  config.headerTitle.reset();
  GlimPopupView bare(config, nullptr, clock);
  EXPECT_EQ(bare.header(), nullptr);
  EXPECT_EQ(bare.bodyHeight(), 140);
  GlimPopupView titled(announcement(), nullptr, clock);
  EXPECT_NE(titled.header(), nullptr);
}

// The web engine needs a page gone before its profile is torn down.
TEST(Popup, PageGoesBeforeItsProfile) {
  testing::VirtualClock clock;
  auto view = std::make_unique<BrandedWebView>(PopupBody::plain("a"), 460, nullptr, clock);
  const QPointer<QWebEnginePage> page(view->page());
  bool pageGoneFirst = false;
  QObject::connect(page->profile(), &QObject::destroyed, [&] { pageGoneFirst = page.isNull(); });
  view.reset();
  EXPECT_TRUE(pageGoneFirst);
}

TEST(Popup, TheWebEngineRunsOnlyWhereItCanStart) {
  const struct {
    bool root, sandboxOff, helper, starts;
  } cases[] = {
      {false, false, true, true},   {true, false, true, false}, {true, true, true, true},
      {false, false, false, false}, {true, true, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(webEngineCanStart({c.root, c.sandboxOff, c.helper}), c.starts)
        << c.root << c.sandboxOff << c.helper;
  }
}

// Where the web engine cannot start, the popup shows its text in a plain view instead of
// taking the application down, and its secure links still go to the browser.
TEST(Popup, WithoutTheWebEngineTheTextShowsPlainly) {
  testing::VirtualClock clock;
  PopupConfig config = announcement();
  config.body = PopupBody::markdown(
      "# Notices\n\nSee [the site](https://example.com/site) or [this](http://example.com).");
  GlimPopupView view(config, nullptr, clock, false);
  QSignalSpy sized(&view, &GlimPopupView::contentSized);
  QSignalSpy opened(&view, &GlimPopupView::openUrlRequested);
  EXPECT_EQ(view.body(), nullptr);
  ASSERT_NE(view.plainBody(), nullptr);
  EXPECT_TRUE(view.plainBody()->toPlainText().contains("See the site or this."));
  EXPECT_GE(view.bodyHeight(), 80);
  EXPECT_EQ(view.plainBody()->textCursor().position(), 0) << "it opens at the top";
  EXPECT_TRUE(QTest::qWaitFor([&] { return sized.count() == 1; }, testing::kEventWaitCapMs));
  emit view.plainBody()->anchorClicked(QUrl("http://example.com"));
  emit view.plainBody()->anchorClicked(QUrl("https://example.com/site"));
  ASSERT_EQ(opened.count(), 1);
  EXPECT_EQ(opened.at(0).at(0).toUrl(), QUrl("https://example.com/site"));

  GlimPopupView text(
      PopupConfig{
          "T", {}, Color::cmyCyan(), {}, PopupBody::plain("a\n<b>b</b>"), "Close", {}, 560, 460},
      nullptr, clock, false);
  EXPECT_EQ(text.plainBody()->toPlainText(), "a\n<b>b</b>");
}

// The plain text of a popup without the web engine follows a change of the desktop's look
// too: dark text stayed on the dark popup.
TEST(Popup, ThePlainTextFollowsTheApplicationsLook) {
  const QPalette kept = QApplication::palette();
  QApplication::setPalette(paletteFor(Appearance::light));
  testing::VirtualClock clock;
  GlimPopupView view(
      PopupConfig{
          "T", {}, Color::cmyCyan(), {}, PopupBody::plain("Notices"), "Close", {}, 560, 460},
      nullptr, clock, false);
  view.show();
  QApplication::setPalette(paletteFor(Appearance::dark));
  QCoreApplication::processEvents();
  EXPECT_EQ(view.plainBody()->palette().color(QPalette::Text), QColor(Qt::white));
  const QImage shot = view.plainBody()->viewport()->grab().toImage();
  int lightest = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      lightest = std::max(lightest, shot.pixelColor(x, y).lightness());
    }
  }
  EXPECT_GT(lightest, 200) << "the text is drawn light on the dark popup";
  QApplication::setPalette(kept);
}

TEST(Popup, MissingBundleDocumentShowsNothing) {
  EXPECT_EQ(showMarkdownDocument("Licence", "NoSuchDocument", 680), nullptr);
  EXPECT_TRUE(GlimPopupWindowController::openControllers().empty());
}

}  // namespace
}  // namespace glimra
