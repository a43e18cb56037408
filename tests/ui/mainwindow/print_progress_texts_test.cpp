/*
 * Checks the functions that turn print state into words: percentage, elapsed clock, status line,
 * completion wording and the exported log. The first tests pass plain values in and compare the
 * text that comes back, with no window or print queue involved. The last one runs the whole export
 * against a temporary folder and fake dialogs, whose answers have to be queued before each call.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimeZone>

#include "model/sheet_settings.h"
#include "platform/file_io.h"
#include "state/display_texts.h"
#include "support/fake_dialogs.h"
#include "ui/mainwindow/print_progress_texts.h"

namespace glimra::testing {
namespace {

using namespace std::chrono_literals;

TEST(PrintProgressTexts, WholePercentDropsTheFractionButNotToFloatingPointNoise) {
  // In doubles 0.29 * 100 comes out just below 29, so a bare truncation would show 28; the same
  // happens with 0.57 and 0.58. Yet 0.999 has to stay at 99, so rounding to the nearest percent is
  // no cure. Negative progress and NaN count as 0.
  const std::vector<std::pair<double, int>> cases{
      {0.0, 0},    {0.29, 29},  {0.57, 57}, {0.58, 58},        {0.999, 99},    {1.0, 100},
      {0.425, 42}, {0.0099, 0}, {-0.2, 0},  {std::nan(""), 0}, {0.1 + 0.2, 30}};
  for (const auto& [progress, percent] : cases) {
    EXPECT_EQ(wholePercent(progress), percent) << progress;
  }
}

TEST(PrintProgressTexts, ElapsedClockCountsWholeSecondsWithUnlimitedMinutes) {
  // Minutes never roll over into hours, so 123 min 4 s reads T+123:04. Milliseconds are cut, not
  // rounded (59999 ms is still 59 s), and a negative time shows as zero.
  const std::vector<std::pair<std::chrono::milliseconds, QString>> cases{
      {0ms, "T+00:00"},     {59999ms, "T+00:59"},      {60s, "T+01:00"},
      {100min, "T+100:00"}, {123min + 4s, "T+123:04"}, {-5s, "T+00:00"}};
  for (const auto& [elapsed, text] : cases) EXPECT_EQ(elapsedText(elapsed), text);
}

TEST(PrintProgressTexts, StatusLineIsUpperCaseWithAWaitingTextWhenEmpty) {
  EXPECT_EQ(statusLineText(""), "HOLD YOUR HORSES, GETTING READY...");
  EXPECT_EQ(statusLineText("Printing Magenta..."), "PRINTING MAGENTA...");
}

TEST(PrintProgressTexts, CompletionNamesTheSheetsRealMediaAndWording) {
  SheetSettings cut;
  SheetSettings printOnly;
  printOnly.mediaType = MediaType::printOnly;
  SheetSettings custom;
  custom.mediaType = MediaType::custom;
  custom.customWidthInches = 8.5;
  custom.customHeightInches = 11;
  custom.customSupportsCut = false;
  EXPECT_EQ(mediaSizeText(cut), "4 x 7 in");
  EXPECT_EQ(mediaSizeText(printOnly), "4 x 6 in");
  EXPECT_EQ(mediaSizeText(custom), "8.5 x 11 in");

  // The flag picks stickers or images, a count of 1 takes the singular, and a count of 0 drops
  // both the number and the dash.
  EXPECT_EQ(completionSummary(3, true, "4 x 7 in"), "3 STICKERS - 4 X 7 IN");
  EXPECT_EQ(completionSummary(1, false, "4 x 6 in"), "1 IMAGE - 4 X 6 IN");
  EXPECT_EQ(completionSummary(0, true, "8.5 x 11 in"), "8.5 X 11 IN");
  EXPECT_EQ(completionSentence(true), "Your sheet is ready. Pull it out, peel it off.");
  EXPECT_EQ(completionSentence(false), "Your sheet is ready. Pull it out, pin it up.");
}

// Overwrites the timestamp after making the event, so that the expected log lines can be exact to
// the millisecond.
JobEvent event(const QDateTime& at, JobEvent::Tag tag, std::string message) {
  JobEvent made = JobEvent::make(tag, std::move(message));
  made.timestamp = at;
  return made;
}

TEST(PrintLogExport, WritesOneLinePerEventWithUpperCaseTagsAndNoFinalLineFeed) {
  // The start lies 42 ms past the second, which shows the padding to .042; adding 1958 ms lands on
  // a full second, which must still be written with .000.
  const QDateTime start(QDate(2025, 3, 1), QTime(14, 5, 9, 42));
  const std::vector<JobEvent> events{
      event(start, JobEvent::Tag::info, "Uploading print image"),
      event(start.addMSecs(1958), JobEvent::Tag::warn, "Printer busy - waiting"),
      event(start.addSecs(65), JobEvent::Tag::ok, "Job complete (id: 42) \xc3\xa9"),
      event(start.addSecs(3600), JobEvent::Tag::error, "Paper jam")};
  EXPECT_EQ(printLogText(events),
            QByteArray("2025-03-01T14:05:09.042 [INFO] Uploading print image\n"
                       "2025-03-01T14:05:11.000 [WARN] Printer busy - waiting\n"
                       "2025-03-01T14:06:14.042 [OK] Job complete (id: 42) \xc3\xa9\n"
                       "2025-03-01T15:05:09.042 [ERROR] Paper jam"));
  EXPECT_EQ(printLogText({events[0]}), "2025-03-01T14:05:09.042 [INFO] Uploading print image");
  EXPECT_EQ(printLogText({}), "");
}

TEST(PrintLogExport, ProposesATimeStampedNameAndWritesWhereTheUserChose) {
  QTemporaryDir folder;
  const QString target = folder.filePath("job.log");
  FakeDialogs dialogs;
  dialogs.saveAnswers.push_back(target);
  const QDateTime now(QDate(2025, 12, 3), QTime(7, 8, 9));
  const std::vector<JobEvent> events{event(now, JobEvent::Tag::ok, "done")};
  exportPrintLog(&dialogs, events, now);
  ASSERT_EQ(dialogs.savePanels.size(), 1U);
  EXPECT_EQ(dialogs.savePanels[0].title, "Save Print Log");
  EXPECT_EQ(dialogs.savePanels[0].suggestedName, "glimra-print-20251203-070809.log");
  EXPECT_EQ(readFile(target), "2025-12-03T07:08:09.000 [OK] done");
  EXPECT_TRUE(dialogs.alerts.empty());

  // Cancelling writes nothing and says nothing.
  dialogs.saveAnswers.push_back(std::nullopt);
  exportPrintLog(&dialogs, events, now);
  EXPECT_TRUE(dialogs.alerts.empty());

  // A place that cannot be written (under a plain file) shows the error in an alert.
  writeFileAtomically(folder.filePath("plain"), "x");
  // "plain" is a regular file, so no path beneath it can be created, whatever rights the test runs
  // with.
  dialogs.saveAnswers.push_back(folder.filePath("plain/blocked.log"));
  dialogs.alertAnswers.push_back({});
  exportPrintLog(&dialogs, events, now);
  // The fake keeps its alerts over all three exports, so one alert here also means that the first
  // two raised none.
  ASSERT_EQ(dialogs.alerts.size(), 1U);
  EXPECT_FALSE(dialogs.alerts[0].informativeText.isEmpty());
}

}  // namespace
}  // namespace glimra::testing
