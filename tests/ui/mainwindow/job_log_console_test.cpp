/*
 * Checks how a job's events become console rows and how the console widget follows them. The row
 * model and the widget both read the events through a callback that returns a reference to the
 * test's vector, so a test edits the vector first and then calls sync() to have the change
 * noticed. The model's answer tells appended lines from a replaced log; the widget scrolls and
 * sizes itself after its own sync().
 */
#include <gtest/gtest.h>

#include <QScrollBar>

#include "support/virtual_clock.h"
#include "ui/mainwindow/job_log_console.h"
#include "ui/mainwindow/progress_frame_clock.h"

namespace glimra::testing {
namespace {

struct JobLogFixture : ::testing::Test {
  VirtualClock clock;
  ProgressFrameClock frames{clock};
  std::vector<JobEvent> events;
  // Declared last because its callback reads events and it is handed frames: both have to exist
  // before it and outlive it.
  JobLogConsole console{[this]() -> const std::vector<JobEvent>& { return events; }, frames};

  void add(int count, JobEvent::Tag tag = JobEvent::Tag::info) {
    for (int i = 0; i < count; ++i) {
      events.push_back(JobEvent::make(tag, "line " + std::to_string(events.size())));
    }
  }
};

TEST(JobLogRowsTest, LinesAddedAtTheEndAreAppendsAndAnyOtherChangeReplacesTheLog) {
  std::vector<JobEvent> events;
  JobLogRows rows([&events]() -> const std::vector<JobEvent>& { return events; });
  // A sync() reports the difference since the one before it, so the order of these calls matters
  // and a repeated call gives {0, false}.
  const auto change = [&rows] {
    const JobLogRows::Change c = rows.sync();
    return std::pair{c.appended, c.replaced};
  };
  EXPECT_EQ(change(), (std::pair<std::size_t, bool>{0, false}));
  EXPECT_EQ(rows.eventAt(0), nullptr) << "the prompt alone";
  events.push_back(JobEvent::make(JobEvent::Tag::info, "a"));
  EXPECT_EQ(change(), (std::pair<std::size_t, bool>{1, false}));
  events.push_back(JobEvent::make(JobEvent::Tag::info, "b"));
  events.push_back(JobEvent::make(JobEvent::Tag::ok, "c"));
  EXPECT_EQ(change(), (std::pair<std::size_t, bool>{2, false}));
  EXPECT_EQ(change(), (std::pair<std::size_t, bool>{0, false})) << "nothing new";
  EXPECT_EQ(rows.eventCount(), 3U);
  EXPECT_TRUE(rows.isLastEvent(2));
  EXPECT_FALSE(rows.isLastEvent(1));
  EXPECT_EQ(rows.eventAt(2)->message, "c");

  // Another job's log, or a shorter one, replaces the lines.
  events = {JobEvent::make(JobEvent::Tag::error, "x")};
  EXPECT_EQ(change(), (std::pair<std::size_t, bool>{0, true}));
  EXPECT_EQ(rows.eventCount(), 1U);
  events.clear();
  EXPECT_EQ(change(), (std::pair<std::size_t, bool>{0, true}));
  EXPECT_EQ(rows.eventCount(), 0U);
}

TEST_F(JobLogFixture, ScrollsToTheNewestLineWhenOneArrivesButNotWhenOpened) {
  add(40);
  // The fixture's own console was built over an empty log, so opening on 40 existing lines takes a
  // second one.
  JobLogConsole opened([this]() -> const std::vector<JobEvent>& { return events; }, frames);
  opened.resize(500, 180);
  opened.show();
  EXPECT_EQ(opened.verticalScrollBar()->value(), 0) << "opened at the top";
  EXPECT_GT(opened.verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(opened.sizeHint().height(), 180) << "never taller";
  add(1);
  opened.sync();
  EXPECT_EQ(opened.verticalScrollBar()->value(), opened.verticalScrollBar()->maximum());
}

TEST_F(JobLogFixture, GrowsWithItsLinesUpToItsLimit) {
  // Measured rather than written as a number, so the check holds whatever lineHeight() is.
  const int empty = console.sizeHint().height();
  add(1);
  console.sync();
  EXPECT_EQ(console.sizeHint().height(), empty + console.lineHeight());
  add(100);
  console.sync();
  EXPECT_EQ(console.sizeHint().height(), 180);
}

TEST(JobLogTexts, TagsReadAsTerminalMarks) {
  EXPECT_EQ(JobLogConsole::tagText(JobEvent::Tag::ok), "[OK]");
  EXPECT_EQ(JobLogConsole::tagText(JobEvent::Tag::info), "[..]");
  EXPECT_EQ(JobLogConsole::tagText(JobEvent::Tag::warn), "[!!]");
  EXPECT_EQ(JobLogConsole::tagText(JobEvent::Tag::error), "[XX]");
}

}  // namespace
}  // namespace glimra::testing
