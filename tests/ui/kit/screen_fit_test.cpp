#include <gtest/gtest.h>

#include "ui/kit/screen_fit.h"

namespace glimra {
namespace {

TEST(FittedInside, KeepsTheWindowAndItsFrameInsideTheAvailableArea) {
  const QMargins frame(2, 24, 2, 2);
  const QSize minimum(980, 528);
  struct Case {
    const char* name;
    QRect wanted;
    QRect available;
    QRect fitted;
  };
  const Case cases[] = {
      {"a window that fits stays", QRect(100, 100, 1400, 900), QRect(0, 0, 2560, 1440),
       QRect(100, 100, 1400, 900)},
      {"off the right and bottom edges it moves back", QRect(2000, 1000, 1400, 900),
       QRect(0, 0, 2560, 1440), QRect(1158, 538, 1400, 900)},
      {"too large, it shrinks to the room inside its frame", QRect(0, 0, 1400, 1000),
       QRect(0, 30, 1280, 994), QRect(2, 54, 1276, 968)},
      {"never below its minimum: its top left stays on the screen", QRect(-300, -50, 1400, 900),
       QRect(0, 0, 980, 528), QRect(2, 24, 980, 528)},
      {"on a second screen", QRect(100, 100, 1400, 900), QRect(2560, 0, 1920, 1080),
       QRect(2562, 100, 1400, 900)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fittedInside(c.wanted, minimum, frame, c.available), c.fitted);
  }
}

}  // namespace
}  // namespace glimra
