/*
 * Checks a box grid against a plain double loop over the same boxes, so the expected answer never
 * depends on the grid's own search. Several layouts run in turn through one grid each, first
 * asking for meeting pairs, then for the boxes meeting a few query rectangles. Results are
 * compared by index into the layout's list, so the expected side must keep every box at its
 * original position.
 */
#include "model/box_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace glimra {
namespace {

using Pairs = std::set<std::pair<std::size_t, std::size_t>>;

Pairs meetingPairsOneByOne(const std::vector<Rect>& boxes) {
  Pairs pairs;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      if (!boxes[i].isNull() && !boxes[j].isNull() && boxes[i].meets(boxes[j]))
        pairs.insert({i, j});
    }
  }
  return pairs;
}

// However the boxes lie, the grid offers every pair that meets once and no other, and every
// box meeting a query once.
TEST(BoxGrid, FindsWhatMeetsAsLookingAtEveryBoxDoes) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  struct Layout {
    std::string name;
    std::vector<Rect> boxes;
  };
  std::vector<Layout> layouts;
  Layout column{"a column of touching boxes", {}};
  for (int k = 0; k < 300; ++k) column.boxes.push_back({0, k * 1.0, 1, 1});
  layouts.push_back(column);
  Layout checker{"a checker, touching at corners", {}};
  for (int row = 0; row < 20; ++row) {
    for (int c = 0; c < 10; ++c) checker.boxes.push_back({2.0 * c + row % 2, 1.0 * row, 1, 1});
  }
  layouts.push_back(checker);
  Layout scattered{"scattered sizes, some large, some null or not finite", {}};
  // Every 37th box may be up to 60 wide, the others under 2, so large boxes lie among small ones.
  // The fixed seed repeats the draw on each run.
  for (int k = 0; k < 400; ++k) {
    const double side = k % 37 == 0 ? 60 * unit(random) : 2 * unit(random);
    scattered.boxes.push_back({100 * unit(random), 100 * unit(random), side, side * unit(random)});
  }
  // Overwriting in place keeps 400 boxes, with the odd ones among ordinary neighbours.
  scattered.boxes[5] = Rect::null();
  scattered.boxes[9] = {std::numeric_limits<double>::quiet_NaN(), 0, 1, 1};
  scattered.boxes[12] = {0, 0, std::numeric_limits<double>::infinity(), 1};
  layouts.push_back(scattered);
  layouts.push_back({"one box on another", {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 0, 0}}});
  layouts.push_back({"no boxes", {}});

  for (const Layout& layout : layouts) {
    // The grid gets the raw boxes; only this copy has non-finite ones nulled, which the loops
    // skip. Nulling rather than erasing keeps indices aligned.
    std::vector<Rect> usable = layout.boxes;
    for (Rect& box : usable) {
      if (!std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.width) ||
          !std::isfinite(box.height))
        box = Rect::null();
    }
    const BoxGrid grid(layout.boxes);
    Pairs offered;
    std::size_t offers = 0;
    grid.forEachMeetingPair([&](std::size_t i, std::size_t j) {
      EXPECT_LT(i, j) << layout.name;
      offered.insert({i, j});
      ++offers;
    });
    EXPECT_EQ(offered, meetingPairsOneByOne(usable)) << layout.name;
    // The set swallows repeats, so only the raw count can show one.
    EXPECT_EQ(offers, offered.size()) << layout.name << ": a pair offered twice";

    for (const Rect& query : {Rect{0.5, 0.5, 3, 3}, Rect{40, 40, 0, 0}, Rect{-10, -10, 200, 200}}) {
      std::vector<std::size_t> met;
      grid.forEachMeeting(query, [&](std::size_t i) { met.push_back(i); });
      std::vector<std::size_t> expected;
      for (std::size_t i = 0; i < usable.size(); ++i) {
        if (!usable[i].isNull() && usable[i].meets(query)) expected.push_back(i);
      }
      // Sorting drops visiting order but keeps repeats, so a box reported twice still fails.
      std::sort(met.begin(), met.end());
      EXPECT_EQ(met, expected) << layout.name;
    }
  }
}

}  // namespace
}  // namespace glimra
