/*
 * Replays tables of pointer moves to check how a drag on the canvas is told apart from a tap. Each
 * row starts a new object at one press point, feeds it the moves, then the release, and asks for
 * the tap verdict last. Shift or arming lets a pan begin, but only the armed kind also has to be
 * armed at the release.
 */
#include "ui/canvas/pan_drag.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace glimra {
namespace {

TEST(PanDrag, ATapUntilFourPointsAPanFromTenWhileArmedOrWithShift) {
  struct Move {
    QPointF to;
    bool shift = false;
    bool armed = false;
    Size shown;  // the offset the sheet shows after this move
  };
  struct Case {
    const char* name;
    std::vector<Move> moves;
    bool armedAtRelease = false;
    std::optional<Size> panned;  // at the release, at the last move's point
    bool tap = false;
  };
  // Distance is the straight line back to the press point: {8, 6} is exactly 10 and already pans,
  // by the full {8, 6} and not just the excess.
  const Case cases[] = {
      {"a short wander is a tap", {{{3, 0}}, {{0, 3.9}}}, false, std::nullopt, true},
      {"past four points no tap; unarmed no pan", {{{4, 0}}, {{30, 0}}}, false, std::nullopt},
      {"armed, the pan starts at ten points",
       {{{6, 0}, false, true, {}}, {{8, 6}, false, true, {8, 6}}, {{20, 5}, false, true, {20, 5}}},
       true,
       Size{20, 5}},
      {"the armed pan ends with its arming",
       {{{20, 0}, false, true, {20, 0}}},
       false,
       std::nullopt},
      {"Shift held beyond ten points pans to the end",
       {{{12, 0}, true, false, {12, 0}}, {{25, 0}, false, false, {25, 0}}},
       false,
       Size{25, 0}},
      {"Shift let go before ten points does not",
       {{{5, 0}, true}, {{25, 0}, false, false, {}}},
       false,
       std::nullopt},
  };
  for (const Case& c : cases) {
    PanDrag drag(QPointF(100, 100));
    for (const Move& move : c.moves) {
      EXPECT_EQ(drag.moved(QPointF(100, 100) + move.to, move.shift, move.armed), move.shown)
          << c.name << " at " << move.to.x() << ", " << move.to.y();
    }
    EXPECT_EQ(drag.released(QPointF(100, 100) + c.moves.back().to, c.armedAtRelease), c.panned)
        << c.name;
    EXPECT_EQ(drag.isTap(), c.tap) << c.name;
  }
}

}  // namespace
}  // namespace glimra
