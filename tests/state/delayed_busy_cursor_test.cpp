/*
 * Runs a DelayedBusyCursor through its life in real time, reading the application's override
 * cursor to see that it appears after the delay and goes when the object is destroyed.
 */
#include "state/delayed_busy_cursor.h"
#include "support/event_wait.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QTest>
#include <optional>

namespace glimra {
namespace {

Qt::CursorShape shownCursor() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor == nullptr ? Qt::ArrowCursor : cursor->shape();
}

TEST(DelayedBusyCursor, ShowsOnlyFromHalfASecondUntilTheWorkEnds) {
  std::optional<DelayedBusyCursor> busy;
  busy.emplace();
  QTest::qWait(DelayedBusyCursor::kDelayMilliseconds / 2);
  EXPECT_EQ(shownCursor(), Qt::ArrowCursor) << "short work shows nothing";
  // Waits by polling up to a cap, so a slow machine delays the test rather than failing it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return busy->isShown(); }, testing::kEventWaitCapMs));
  EXPECT_EQ(shownCursor(), Qt::BusyCursor);
  busy.reset();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // Work that ends before the delay leaves the cursor alone for good.
  busy.emplace();
  busy.reset();
  // Waits past the full delay, when a timer left running would show itself.
  QTest::qWait(DelayedBusyCursor::kDelayMilliseconds + 100);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace glimra
