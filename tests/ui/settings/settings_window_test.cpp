/*
 * Checks the settings window as a whole and its About tab. Most tests build a window over the
 * fixture's state, library and controller, then step through its tabs, settling after changes so
 * that layout and contents catch up before anything is measured. The chosen tab is shared with the
 * stored defaults in both directions. The last tests check the version texts, the copy and web
 * site buttons, and the licence documents built into the program.
 */
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

#include "library/library_manager.h"
#include "platform/user_defaults.h"
#include "settings_fixture.h"
#include "support/focus_ring_probe.h"
#include "ui/kit/appearance.h"
#include "ui/kit/screen_fit.h"
#include "ui/settings/about_settings_tab.h"
#include "ui/settings/about_texts.h"
#include "ui/settings/settings_window.h"

namespace glimra::testing {
namespace {

struct SettingsWindowTest : SettingsFixture {
  // Kept in the fixture so that it outlives the windows, which are local to each test and are
  // given a reference to it.
  LibraryManager library;
};

TEST_F(SettingsWindowTest, TheShownTabIsTheStoredOneBothWays) {
  // Stored before the window is built, to show that the window reads its first tab from the
  // defaults.
  defaults.setText("settingsInitialTab", "printer");
  SettingsWindow window(state, library, *controller);
  EXPECT_EQ(window.tabs()->tabText(window.tabs()->currentIndex()), "Printer");
  EXPECT_EQ(window.size(), QSize(940, 680));

  window.tabs()->setCurrentIndex(1);
  EXPECT_EQ(defaults.text("settingsInitialTab"), "cut");

  // The About menu item writes the tag while the window is open.
  defaults.setText("settingsInitialTab", "about");
  EXPECT_EQ(window.tabs()->tabText(window.tabs()->currentIndex()), "About");
  // A tag that matches no tab selects the first one.
  defaults.setText("settingsInitialTab", "no such tab");
  EXPECT_EQ(window.tabs()->currentIndex(), 0);
}

TEST_F(SettingsWindowTest, EscapeClosesTheWindow) {
  SettingsWindow window(state, library, *controller);
  window.show();
  QApplication::setActiveWindow(&window);
  settle();
  // Without this stop, a window that never appeared would pass the last check.
  ASSERT_TRUE(window.isVisible());
  QTest::keyClick(&window, Qt::Key_Escape);
  settle();
  EXPECT_FALSE(window.isVisible());
}

// On a 980 x 528 screen, and on a narrower one, the window with its frame lies inside the
// available area, and every control of every tab can be scrolled into view.
TEST_F(SettingsWindowTest, OnASmallScreenEveryControlOfEveryTabCanBeReached) {
  knownPrinters.setTrustedSerials({"RV1A2B3C4D"});
  // The window opens at 940 by 680, which is too tall for the first area and both too wide and too
  // tall for the second.
  for (const QRect& available : {QRect(0, 0, 980, 528), QRect(0, 0, 800, 600)}) {
    SCOPED_TRACE(std::to_string(available.width()) + " x " + std::to_string(available.height()));
    SettingsWindow window(state, library, *controller);
    window.show();
    settle();
    // The window is shown and settled first, because the size of its frame is not known before it
    // is on screen.
    keepInside(window, SettingsWindow::fixedSize(), available);
    settle();
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << window.frameGeometry().width() << " x " << window.frameGeometry().height();
    for (int i = 0; i < window.tabs()->count(); ++i) {
      SCOPED_TRACE(SettingsWindow::tabTags()[i].toStdString());
      window.tabs()->setCurrentIndex(i);
      settle();
      auto* page = window.tabs()->currentWidget()->findChild<QScrollArea*>();
      ASSERT_NE(page, nullptr) << "the tab scrolls";
      // Both this rectangle and each control's are mapped to window coordinates, so that they can
      // be compared directly.
      const QRect viewport(page->viewport()->mapTo(&window, QPoint()), page->viewport()->size());
      EXPECT_TRUE(window.rect().contains(viewport));
      int controls = 0;
      for (QWidget* control : page->widget()->findChildren<QWidget*>()) {
        // Only controls that are visible in the page and can be reached with the Tab key are
        // checked.
        if (!control->isVisibleTo(page->widget()) || !(control->focusPolicy() & Qt::TabFocus)) {
          continue;
        }
        ++controls;
        // Scrolled as far as it takes to show the whole control.
        const QPoint centre = control->mapTo(page->widget(), control->rect().center());
        // The margins reach from the centre past both edges, and the added 1 makes up for the
        // halves lost in whole-number division. For a control 75 wide the centre is 37 and the
        // margin 38, which covers -1 to 75 around its pixels 0 to 74.
        page->ensureVisible(centre.x(), centre.y(), control->width() / 2 + 1,
                            control->height() / 2 + 1);
        settle();
        const QRect shown(control->mapTo(&window, QPoint()), control->size());
        EXPECT_TRUE(viewport.contains(shown))
            << control->metaObject()->className() << " " << control->objectName().toStdString()
            << " at " << shown.x() << ", " << shown.y() << " " << shown.width() << " x "
            << shown.height();
      }
      // A page in which no control was found would otherwise pass without a single check.
      EXPECT_GT(controls, 0);
    }
  }
}

TEST_F(SettingsWindowTest, EveryControlThatTakesTheFocusShowsIt) {
  SettingsWindow window(state, library, *controller);
  window.show();
  settle();
  for (const Appearance look : {Appearance::light, Appearance::dark}) {
    // The look is changed on the open window, so the same widgets have to show their focus under
    // both palettes.
    window.setPalette(paletteFor(look));
    for (int i = 0; i < window.tabs()->count(); ++i) {
      SCOPED_TRACE(SettingsWindow::tabTags()[i].toStdString() +
                   (look == Appearance::light ? " light" : " dark"));
      window.tabs()->setCurrentIndex(i);
      settle();
      // Holds a description of each widget that fails, so the failure message can list them all at
      // once.
      const QStringList unseen = widgetsWithoutFocusRing(window);
      EXPECT_TRUE(unseen.isEmpty()) << unseen.join(", ").toStdString();
    }
  }
}

// Every tab with no printer, with one printer whose details are not read, and with a
// printer's diagnostics, in both looks.
TEST_F(SettingsWindowTest, ScreenshotsOfEveryTab) {
  // Besides skipping needless work, this keeps the page pictures from being saved with an empty
  // folder, where their path would start at the root.
  if (qEnvironmentVariableIsEmpty("GLIMRA_SETTINGS_SCREENSHOT")) GTEST_SKIP();
  knownPrinters.setTrustedSerials({"RV1A2B3C4D", "RV9Z8Y7X6W"});
  SettingsWindow window(state, library, *controller);
  // Saves two pictures for each tab and look, one of the window and one of the whole page. For the
  // tab tagged cut, the setup none and the light look they are window-cut-none-light.png and
  // page-cut-none-light.png.
  const auto shoot = [&](const QString& setup) {
    for (const Appearance look : {Appearance::light, Appearance::dark}) {
      window.setPalette(paletteFor(look));
      const QString suffix =
          u'-' + setup +
          (look == Appearance::light ? QStringLiteral("-light") : QStringLiteral("-dark"));
      for (int i = 0; i < window.tabs()->count(); ++i) {
        window.tabs()->setCurrentIndex(i);
        // The tags are looked up by tab index, so their order has to match the order of the tabs.
        screenshot(window, QStringLiteral("window-") + SettingsWindow::tabTags()[i] + suffix);
        // The whole scrolled page as well, for what lies below the fold.
        if (auto* page = window.tabs()->currentWidget()->findChild<QScrollArea*>()) {
          page->widget()->grab().save(qEnvironmentVariable("GLIMRA_SETTINGS_SCREENSHOT") +
                                      QStringLiteral("/page-") + SettingsWindow::tabTags()[i] +
                                      suffix + QStringLiteral(".png"));
        }
      }
    }
  };
  shoot(QStringLiteral("none"));
  usb->printers = {{"RV9Z8Y7X6W", "RevOdu S1"}};  // listed, not answering
  controller->refreshDevices();
  clock.advance(std::chrono::seconds(5));
  settle();
  shoot(QStringLiteral("one"));
  // The silent printer is taken off the list before the answering one is attached, so the third
  // set of pictures has a single printer.
  usb->printers.clear();
  attachAnsweringPrinter(
      "RV1A2B3C4D", json::Value::array({"RevOdu S1", "A4:C1:38:0B:21:7F", "RV1A2B3C4D",
                                        "PC2207-0153", "1.4.2", "B", "4x7", 1800, 3, 0, "none"}));
  controller->refreshDevices();
  // The read is requested before the clock moves, so that its waits can run out before the
  // pictures are taken.
  controller->refreshDiagnostics();
  clock.advance(std::chrono::seconds(5));
  settle();
  shoot(QStringLiteral("diagnostics"));
}

TEST(AboutTexts, VersionAndBuildFallBackAndCopyRepeatsTheChips) {
  // An empty version falls back to 1.0.7, and a leading small v is not doubled. The test for it is
  // case-sensitive, so V2.3 gets another v in front.
  const std::vector<std::pair<QString, QString>> versions{
      {"", "v1.0.7"}, {"2.3", "v2.3"}, {"v2.3", "v2.3"}, {"V2.3", "vV2.3"}};
  for (const auto& [given, shown] : versions) EXPECT_EQ(aboutVersionString(given), shown);
  EXPECT_EQ(aboutBuildString(""), "20260505");
  EXPECT_EQ(aboutBuildString("41"), "41");
  EXPECT_EQ(aboutCopyText("2.3", "41"), "Glimra v2.3 (41)");
  EXPECT_EQ(currentVersion(), "0.1.0");
  EXPECT_FALSE(currentBuild().isEmpty());
}

TEST_F(SettingsWindowTest, AboutCopiesTheVersionAndOpensTheWebSite) {
  AboutSettingsTab tab(state);
  tab.copyVersionButton()->click();
  EXPECT_EQ(QApplication::clipboard()->text(), aboutCopyText(currentVersion(), currentBuild()));
  EXPECT_EQ(tab.webSiteButton()->text(), "glimra.app");
  tab.webSiteButton()->click();
  // Stops before the first entry is read if nothing was recorded. The fixture's dialogs keep the
  // address in a list that the test can inspect.
  ASSERT_EQ(dialogs.openedUrls.size(), 1u);
  EXPECT_EQ(dialogs.openedUrls[0], QUrl("https://glimra.app"));
  for (const char* label : {"Fonts", "License", "Licenses"}) {
    EXPECT_NE(tab.creditButton(QString::fromLatin1(label)), nullptr) << label;
  }
}

TEST(AboutResources, TheLicenceDocumentsAreBundled) {
  for (const char* name : {":/License.md", ":/ThirdPartyNotices.txt", ":/FontLicense.txt"}) {
    // The leading colon is Qt's path for resources built into the program, so the result does not
    // depend on the working folder.
    QFile file(QString::fromLatin1(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    // The size bound catches a document that is bundled but empty or cut down to a stub.
    EXPECT_GT(file.size(), 200) << name;
  }
}

TEST(AboutResources, TheLicenceIsTheGplVersionThreeOrLaterInFull) {
  QFile file(QStringLiteral(":/License.md"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  // The excerpts include the closing line of the terms, so a text cut short fails. The first one
  // contains a line break, so wrapping that sentence differently would fail as well.
  for (const char* part :
       {"either version 3\nof the License, or (at your option) any later version",
        "GNU GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007", "TERMS AND CONDITIONS",
        "END OF TERMS AND CONDITIONS"}) {
    EXPECT_TRUE(text.contains(QString::fromLatin1(part))) << part;
  }
  EXPECT_FALSE(text.contains(QStringLiteral("All rights reserved")));
}

}  // namespace
}  // namespace glimra::testing
