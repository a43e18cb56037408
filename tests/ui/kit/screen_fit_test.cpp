#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "support/event_wait.h"
#include "ui/kit/screen_fit.h"

namespace glimra {
namespace {

TEST(FittedInside, KeepsTheWindowAndItsFrameInsideTheAvailableArea) {
  const QMargins frame(2, 24, 2, 2);
  const QSize mainMinimum(980, 528);
  const QSize settingsSize(940, 680);
  struct Case {
    const char* name;
    QRect wanted;
    QSize minimum;
    QRect available;
    ScreenFit fitted;
  };
  const Case cases[] = {
      {"a window that fits stays",
       QRect(100, 100, 1400, 900),
       mainMinimum,
       QRect(0, 0, 2560, 1440),
       {QRect(100, 100, 1400, 900), mainMinimum}},
      {"off the right and bottom edges it moves back",
       QRect(2000, 1000, 1400, 900),
       mainMinimum,
       QRect(0, 0, 2560, 1440),
       {QRect(1158, 538, 1400, 900), mainMinimum}},
      {"too large, it shrinks to the room inside its frame",
       QRect(0, 0, 1400, 1000),
       mainMinimum,
       QRect(0, 30, 1280, 994),
       {QRect(2, 54, 1276, 968), mainMinimum}},
      {"on a second screen",
       QRect(100, 100, 1400, 900),
       mainMinimum,
       QRect(2560, 0, 1920, 1080),
       {QRect(2562, 100, 1400, 900), mainMinimum}},
      // A screen as small as the main window's minimum: with its frame the window would run
      // off the bottom, so the minimum gives way to the room there is.
      {"at 980 x 528 the main window fills the room",
       QRect(-210, -186, 1400, 900),
       mainMinimum,
       QRect(0, 0, 980, 528),
       {QRect(2, 24, 976, 502), QSize(976, 502)}},
      {"at 980 x 528 below a panel",
       QRect(-210, -186, 1400, 900),
       mainMinimum,
       QRect(0, 28, 980, 500),
       {QRect(2, 52, 976, 474), QSize(976, 474)}},
      {"at 980 x 528 the settings keep their width and lose height",
       QRect(20, -76, 940, 680),
       settingsSize,
       QRect(0, 0, 980, 528),
       {QRect(20, 24, 940, 502), QSize(940, 502)}},
      {"with room the settings keep their size",
       QRect(810, 380, 940, 680),
       settingsSize,
       QRect(0, 0, 2560, 1440),
       {QRect(810, 380, 940, 680), settingsSize}},
      {"a window far off a small screen comes back whole",
       QRect(-300, -50, 1400, 900),
       mainMinimum,
       QRect(0, 0, 980, 528),
       {QRect(2, 24, 976, 502), QSize(976, 502)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreenFit fit = fittedInside(c.wanted, c.minimum, frame, c.available);
    EXPECT_EQ(fit.geometry, c.fitted.geometry);
    EXPECT_EQ(fit.minimum, c.fitted.minimum);
    EXPECT_TRUE(c.available.contains(fit.geometry.marginsAdded(frame)));
  }
}

// Fitted before it is shown, a window is fitted once more when it is framed. Where nothing
// frames it (no window manager; here a window without a frame) it stops waiting for a frame
// once it has been painted, rather than filtering its every move, resize and paint for the
// rest of its life.
TEST(KeepInside, AWindowStopsWaitingForItsFrameOnceShown) {
  QWidget window;
  window.setWindowFlag(Qt::FramelessWindowHint);
  window.resize(400, 300);
  const QRect available(0, 0, 980, 528);
  keepInside(window, QSize(200, 150), available);
  const auto waiting = [&] {
    return window.findChild<QObject*>(QStringLiteral("fitWhenFramed"),
                                      Qt::FindDirectChildrenOnly) != nullptr;
  };
  ASSERT_TRUE(waiting()) << "a window not shown yet has only a guess at its frame";
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !waiting(); }, testing::kEventWaitCapMs));
  EXPECT_TRUE(available.contains(window.frameGeometry()));
}

}  // namespace
}  // namespace glimra
