#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSignalSpy>

#include "support/virtual_clock.h"
#include "ui/mainwindow/job_log_console.h"
#include "ui/mainwindow/progress_frame_clock.h"

namespace glimra::testing {
namespace {

struct JobLogFixture : ::testing::Test {
  VirtualClock clock;
  ProgressFrameClock frames{clock};
  std::vector<JobEvent> events;
  JobLogConsole console{[this]() -> const std::vector<JobEvent>& { return events; }, frames};

  void add(int count, JobEvent::Tag tag = JobEvent::Tag::info) {
    for (int i = 0; i < count; ++i)
      events.push_back(JobEvent::make(tag, "line " + std::to_string(events.size())));
  }
};

TEST_F(JobLogFixture, NewEventsAreInsertedAsRowsWithoutRebuildingTheOthers) {
  JobLogModel& model = console.logModel();
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  EXPECT_EQ(model.rowCount(), 1) << "the prompt alone";
  EXPECT_EQ(model.eventAt(0), nullptr);

  add(1);
  console.sync();
  add(2);
  console.sync();
  console.sync();  // nothing new
  ASSERT_EQ(inserted.size(), 2);
  EXPECT_EQ(inserted[1][1].toInt(), 1);
  EXPECT_EQ(inserted[1][2].toInt(), 2);
  EXPECT_EQ(reset.size(), 0);
  EXPECT_EQ(changed.size(), 1) << "only the line that stopped being the newest";
  EXPECT_EQ(model.rowCount(), 4);
  EXPECT_TRUE(model.isLastEvent(2));
  EXPECT_FALSE(model.isLastEvent(1));
  EXPECT_EQ(model.eventAt(2)->message, "line 2");

  // Another job's log (or a shorter one) replaces the rows.
  events.clear();
  add(1, JobEvent::Tag::error);
  console.sync();
  EXPECT_EQ(reset.size(), 1);
  EXPECT_EQ(model.rowCount(), 2);
}

TEST_F(JobLogFixture, ScrollsToTheNewestLineWhenOneArrivesButNotWhenOpened) {
  add(40);
  console.logModel().sync();
  console.resize(500, 180);
  console.show();
  EXPECT_EQ(console.verticalScrollBar()->value(), 0) << "opened at the top";
  EXPECT_LE(console.sizeHint().height(), 180);
  add(1);
  console.sync();
  EXPECT_EQ(console.verticalScrollBar()->value(), console.verticalScrollBar()->maximum());
  EXPECT_GT(console.verticalScrollBar()->maximum(), 0);
}

TEST(JobLogTexts, TagsReadAsTerminalMarks) {
  EXPECT_EQ(JobLogConsole::tagText(JobEvent::Tag::ok), "[OK]");
  EXPECT_EQ(JobLogConsole::tagText(JobEvent::Tag::info), "[..]");
  EXPECT_EQ(JobLogConsole::tagText(JobEvent::Tag::warn), "[!!]");
  EXPECT_EQ(JobLogConsole::tagText(JobEvent::Tag::error), "[XX]");
}

}  // namespace
}  // namespace glimra::testing
