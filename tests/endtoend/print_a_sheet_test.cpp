#include <gtest/gtest.h>

#include <QTest>

#include <QDir>
#include <QFileInfo>

#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include "app/app_commands.h"
#include "app_harness.h"
#include "state/app_state.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/inspector/cut_path_section.h"
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/peel_tab_section.h"
#include "ui/kit/glim_picker.h"
#include "ui/kit/glim_toggle.h"
#include "ui/mainwindow/main_window_view.h"
#include "ui/mainwindow/toolbar_display_mode.h"

namespace glimra::testing {
namespace {

const QString kPhotoFolder = "/usr/lib/python3/dist-packages/skimage/data/";

// Where the look of the finished window is saved for a person to check; the window while it
// prints goes beside it, with "-printing" before the extension.
QString screenshotPath() {
  const QString asked = qEnvironmentVariable("GLIMRA_END_TO_END_SCREENSHOT");
  return asked.isEmpty() ? QStringLiteral(GLIMRA_END_TO_END_SCREENSHOT_DEFAULT) : asked;
}
QString screenshotPath(const QString& moment) {
  QString path = screenshotPath();
  const qsizetype dot = path.lastIndexOf(u'.');
  return dot < 0 ? path + u'-' + moment : path.insert(dot, u'-' + moment);
}

TEST(EndToEnd, ImportPlacePrintAndSeeTheJobFinish) {
  AppHarness harness;
  harness.plugInPrinter("S1-E2E-0001");

  harness.importIntoLibrary({kPhotoFolder + "chelsea.png", kPhotoFolder + "coffee.png"});
  std::size_t stickers = 0;
  harness.state().library().forEachSticker([&stickers](const Sticker&) { ++stickers; });
  ASSERT_EQ(stickers, 2u) << "tools/setup installs python3-skimage";

  harness.placeOnSheet("chelsea");
  ASSERT_EQ(harness.state().placements().size(), 1u);

  harness.pressPrint();
  ASSERT_EQ(harness.queue().printQueue().size(), 1u);
  EXPECT_TRUE(harness.queue().showProgress()) << "the progress is shown over the window";
  EXPECT_TRUE(harness.runUntil([&harness] {
    return harness.queue().jobPhase() == JobPhase::print;
  })) << "the job never reached the printing phase";
  EXPECT_TRUE(harness.screenshot(screenshotPath(QStringLiteral("printing"))));

  const bool finished = harness.runUntil(
      [&harness] { return harness.queue().printQueue().front().status == PrintQueueStatus::done; });
  EXPECT_TRUE(finished) << "the job did not finish";
  EXPECT_EQ(harness.queue().jobPhase(), JobPhase::done);

  harness.queue().setShowProgress(false);
  harness.app().toolbarMode().setShowsLabels(true);
  EXPECT_TRUE(harness.screenshot(screenshotPath())) << screenshotPath().toStdString();

  // The menu bar acts on the same sheet: the placed sticker is selected and duplicated.
  AppCommands& commands = harness.app().commands();
  commands.refresh();
  commands.action(AppCommand::selectAll)->trigger();
  commands.action(AppCommand::duplicate)->trigger();
  EXPECT_EQ(harness.state().placements().size(), 2u);
  auto* edit =
      qobject_cast<QMenu*>(commands.action(AppCommand::duplicate)->associatedObjects().value(0));
  ASSERT_NE(edit, nullptr);
  // A double click on the placed sticker opens its cut path for editing; Escape leaves it.
  CanvasWidget& canvas = *harness.window().canvas();
  const Placement& placed = harness.state().placements().front();
  const Point centre = canvas.displayedView().canvasPoint(placed.position);
  const QPoint at(static_cast<int>(centre.x), static_cast<int>(centre.y));
  QTest::mouseDClick(&canvas, Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_TRUE(harness.runUntil(
      [&harness] { return harness.state().editSession().pathEditPlacementID().has_value(); },
      std::chrono::seconds(2)))
      << "a double click did not open the path";
  EXPECT_TRUE(harness.screenshot(screenshotPath(QStringLiteral("editing"))));
  QTest::keyClick(&canvas, Qt::Key_Escape);
  harness.settle();
  EXPECT_FALSE(harness.state().editSession().pathEditPlacementID());

  // In the inspector the placed sticker's cut becomes a perforation, and the Peel Tab
  // switch gives it a tab that the sheet shows.
  harness.state().setSelection({harness.state().placements().front().id});
  harness.settle();
  auto* cutPath = harness.window().inspector()->findChild<CutPathSection*>();
  ASSERT_NE(cutPath, nullptr);
  // The first perforation warns about knife pressure once; the user reads it and goes on.
  harness.dialogs().alertAnswers.push_back({});
  GlimSegmentRow* cutKinds = cutPath->cutPicker()->segments();
  QTest::mouseClick(cutKinds, Qt::LeftButton, Qt::NoModifier,
                    cutKinds->segmentRect(1).center().toPoint());
  harness.settle();
  ASSERT_TRUE(cutPath->peelTabToggle()->isVisible()) << "a perforated layer offers a peel tab";
  QTest::mouseClick(cutPath->peelTabToggle()->switchButton(), Qt::LeftButton);
  harness.settle();
  const Placement& tabbed = harness.state().placements().front();
  EXPECT_TRUE(tabbed.peelTab && tabbed.peelTab->enabled) << "the switch gave no peel tab";
  EXPECT_TRUE(cutPath->peelTabSection()->isVisible());
  EXPECT_TRUE(harness.screenshot(screenshotPath(QStringLiteral("peeltab"))));

  // The sheet exported as a picture through the File menu.
  const QString png =
      QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("sheet.png"));
  harness.dialogs().saveAnswers.push_back(png);
  commands.refresh();
  commands.action(AppCommand::exportPNG)->trigger();
  // The picture is drawn and written on a worker while the window goes on answering.
  const bool written = QTest::qWaitFor(
      [&harness, &png] {
        harness.settle();
        return QFileInfo::exists(png);
      },
      60000);
  EXPECT_TRUE(written) << "the export did not finish";
  const QImage exported(png);
  EXPECT_FALSE(exported.isNull()) << "no PNG at " << png.toStdString();
  if (!exported.isNull()) exported.save(screenshotPath(QStringLiteral("export")));

  const QString menuShot = qEnvironmentVariable("GLIMRA_MENU_SCREENSHOT");
  if (!menuShot.isEmpty()) {
    QMenuBar* bar = harness.window().menuBar();
    edit->popup(bar->mapToGlobal(bar->actionGeometry(edit->menuAction()).bottomLeft()));
    harness.settle();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(menuShot));
    edit->hide();
  }
}

}  // namespace
}  // namespace glimra::testing
