// What the print progress sheet looks like over a window. With GLIMRA_PROGRESS_SCREENSHOT set
// to a folder, the pictures are also saved there (printing.png, completion.png) to be looked at.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "state/app_state.h"
#include "support/event_wait.h"
#include "support/held_workers.h"
#include "support/virtual_clock.h"
#include "ui/kit/color.h"
#include "ui/mainwindow/completion_panel.h"
#include "ui/mainwindow/console_backdrop.h"
#include "ui/mainwindow/in_progress_panel.h"
#include "ui/mainwindow/phase_track_view.h"
#include "ui/mainwindow/print_progress_overlay.h"
#include "ui/mainwindow/print_progress_sheet.h"

namespace glimra::testing {
namespace {

using namespace std::chrono_literals;

struct ProgressRenderFixture : ::testing::Test {
  QTemporaryDir folder;
  VirtualClock clock;
  UserDefaults defaults{folder.filePath("defaults.json")};
  KnownPrinterStore knownPrinters{defaults};
  AppState state{AppState::Services{&clock, &defaults, &knownPrinters}};
  PrintQueue& queue = state.printQueue();
  QWidget window;
  QWidget* sidebar = nullptr;
  PrintProgressOverlay* overlay = nullptr;

  ProgressRenderFixture() {
    window.resize(1400, 900);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(236, 236, 236));
    window.setPalette(palette);
    // Something of a window under the sheet for the backdrop to frost.
    sidebar = new QWidget(&window);
    sidebar->setGeometry(0, 0, 320, 900);
    sidebar->setAutoFillBackground(true);
    paintSidebar(QColor(246, 0, 195));
    overlay = new PrintProgressOverlay(state, &window);
    window.show();
    clock.settle();
  }

  void paintSidebar(QColor color) {
    QPalette palette = sidebar->palette();
    palette.setColor(QPalette::Window, color);
    sidebar->setPalette(palette);
  }

  ConsoleBackdrop& backdrop() const { return overlay->sheet().backdrop(); }
  bool frostLands() const {
    return QTest::qWaitFor([this] { return backdrop().isFrostCurrent(); }, kEventWaitCapMs);
  }
  // The sheet opened once and closed again once its frost was made, so that nothing of its
  // first opening is left on the worker.
  void openedBefore() {
    queue.setShowProgress(true);
    clock.settle();
    EXPECT_TRUE(frostLands());
    queue.setShowProgress(false);
    clock.settle();
  }
  // The backdrop's colour in the window's corner, between the dots.
  QColor corner() const { return backdrop().grab().toImage().pixelColor(10, 10); }

  QImage shot(const char* name) {
    EXPECT_TRUE(frostLands());
    clock.advance(1500ms);
    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const QByteArray dir = qgetenv("GLIMRA_PROGRESS_SCREENSHOT"); !dir.isEmpty()) {
      image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
    }
    return image;
  }

  static bool near(QColor a, QColor b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
  }
};

TEST_F(ProgressRenderFixture, PrintingPanelSitsCentredOverTheFrostedWindow) {
  defaults.setBool("printOverlayLogVisible", true);
  std::vector<Placement> placements(5);
  for (std::size_t i = 0; i < placements.size(); ++i) {
    placements[i].position =
        Point{70.0 + 120 * static_cast<double>(i % 3), 90.0 + 150 * static_cast<double>(i / 3)};
    placements[i].size = Size{100, 120};
  }
  state.setPlacements(placements);
  queue.setJobPhase(JobPhase::print);
  queue.setJobProgress(0.29);
  queue.setJobStatusMessage("Copy 1/2: Printing Magenta...");
  std::vector<JobEvent> events;
  for (const char* line : {"Connected to printer", "Uploading print image", "Upload complete",
                           "Printing Yellow...", "Copy 1/2: Printing Magenta..."}) {
    events.push_back(JobEvent::make(JobEvent::Tag::info, line));
  }
  events.front().tag = JobEvent::Tag::ok;
  queue.setJobEvents(events);
  queue.setShowProgress(true);
  clock.settle();
  const InProgressPanel& panel = overlay->sheet().inProgress();
  ASSERT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.percentText(), "29%");
  EXPECT_NEAR(panel.geometry().center().x(), window.width() / 2, 1);
  EXPECT_GE(panel.phaseTrack().height(), panel.phaseTrack().sizeHint().height())
      << "the panel grows with what it holds";

  const QImage image = shot("printing.png");
  const QRect box = panel.geometry();
  // The cyan border, the panel's near-black face, and the frosted window outside it.
  // (The scan lines darken everything by up to a third.)
  const QColor border = image.pixelColor(box.left(), box.center().y());
  EXPECT_TRUE(border.red() < 40 && border.green() > 130 && border.blue() > 150)
      << border.name().toStdString();
  EXPECT_TRUE(near(image.pixelColor(box.center().x(), box.bottom() - 30),
                   Color::graphite950().resolved(Appearance::dark), 30));
  const QColor outside = image.pixelColor(10, 10);
  EXPECT_LT(outside.lightness(), 120) << "the window is veiled";
  EXPECT_GT(outside.red(), outside.green()) << "yet its magenta sidebar shows through";
}

TEST_F(ProgressRenderFixture, TheSheetComesAtOnceAndTheWindowsFrostWhenTheWorkerHasMadeIt) {
  openedBefore();
  auto held = std::make_unique<HeldSerialWorker>(backdrop().frostWorker());
  queue.setShowProgress(true);
  clock.settle();
  ASSERT_TRUE(overlay->sheet().inProgress().isVisible()) << "the sheet waited for its frost";
  EXPECT_FALSE(backdrop().isFrostCurrent());
  EXPECT_TRUE(near(corner(), Color::graphite925().resolved(Appearance::dark), 2))
      << "plain console black until the frost: " << corner().name().toStdString();

  held->release();
  ASSERT_TRUE(frostLands());
  EXPECT_GT(corner().red(), corner().green() + 8) << "the magenta sidebar shows through";
}

TEST_F(ProgressRenderFixture, AFrostOfAnEarlierWindowOrSizeNeverLands) {
  openedBefore();
  auto held = std::make_unique<HeldSerialWorker>(backdrop().frostWorker());
  queue.setShowProgress(true);
  clock.settle();
  // While the magenta window's frost waits, the sheet closes, the sidebar turns green, the
  // sheet opens again over it and the window is made smaller.
  queue.setShowProgress(false);
  clock.settle();
  paintSidebar(QColor(0, 200, 60));
  queue.setShowProgress(true);
  clock.settle();
  window.resize(1100, 700);
  clock.settle();
  EXPECT_FALSE(backdrop().isFrostCurrent());

  // The magenta window's frost is made, and the worker held again behind it.
  held->release();
  held = std::make_unique<HeldSerialWorker>(backdrop().frostWorker());
  for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
  EXPECT_FALSE(backdrop().isFrostCurrent());
  EXPECT_LE(corner().red(), corner().green() + 8)
      << "the earlier window's frost was shown: " << corner().name().toStdString();

  held->release();
  ASSERT_TRUE(frostLands());
  EXPECT_EQ(backdrop().size(), QSize(1100, 700));
  EXPECT_GT(corner().green(), corner().red() + 8)
      << "the frost shows the window of the last opening: " << corner().name().toStdString();
}

TEST_F(ProgressRenderFixture, CompletionFallsInConfettiAroundTheSuccessPanel) {
  queue.setJobPhase(JobPhase::done);
  queue.setJobProgress(1);
  queue.setShowProgress(true);
  clock.settle();
  ASSERT_TRUE(overlay->sheet().showsCompletion());
  const QImage image = shot("completion.png");
  const QRect box = overlay->sheet().completion().geometry();
  // Chips of the palette's bright colours fall outside the panel.
  int bright = 0;
  for (int y = 0; y < image.height(); y += 4) {
    for (int x = 0; x < box.left() - 60; x += 4) {
      if (image.pixelColor(x, y).saturation() > 200 && image.pixelColor(x, y).value() > 180)
        ++bright;
    }
  }
  EXPECT_GT(bright, 50);
}

}  // namespace
}  // namespace glimra::testing
