#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QObject>

#include "ui/kit/refresh_once.h"

namespace glimra {
namespace {

// Marks in one turn of the event loop refresh once, on the next turn; a refresh the view made
// of its own accord meanwhile answers the pending one, and a mark after it counts again.
TEST(RefreshOnce, RefreshesOncePerTurnAndNotAgainAfterADirectRefresh) {
  QObject owner;
  int refreshes = 0;
  RefreshOnce refresh([&] { ++refreshes; }, &owner);

  refresh.mark();
  refresh.mark();
  EXPECT_TRUE(refresh.isPending());
  EXPECT_EQ(refreshes, 0) << "nothing runs before the turn ends";
  QCoreApplication::processEvents();
  EXPECT_EQ(refreshes, 1);
  EXPECT_FALSE(refresh.isPending());

  refresh.mark();
  refresh.cancel();  // the view refreshed directly
  QCoreApplication::processEvents();
  EXPECT_EQ(refreshes, 1) << "the direct refresh stood for the pending one";

  refresh.mark();
  refresh.cancel();
  refresh.mark();
  QCoreApplication::processEvents();
  EXPECT_EQ(refreshes, 2) << "a mark after the direct refresh refreshes once";
}

}  // namespace
}  // namespace glimra
