/*
 * Maps a job's status to the words, symbol, colours and button behaviour of its row, and words the
 * line for the jobs that do not fit. The queued and running branches carry a percentage and
 * cancel; the finished ones do neither. It keeps no state, so a row can ask again whenever it
 * needs the style.
 */
#include "ui/inspector/print_queue_row_style.h"

#include "state/display_texts.h"

namespace glimra {

namespace {

QString percentText(double progress) {
  return QString::number(wholePercent(progress)) + QLatin1Char('%');
}

}  // namespace

PrintQueueRowStyle PrintQueueRowStyle::of(const PrintQueueJob& job) {
  switch (job.status) {
    case PrintQueueStatus::queued:
      return {QStringLiteral("Queued"),  QStringLiteral("clock"), Color::themeTextMuted(),
              percentText(job.progress), Color::themeTextMuted(), true};
    case PrintQueueStatus::running:
      return {jobPhaseLabel(job.phase), QStringLiteral("printer.fill"),
              Color::cmyMagenta(),      percentText(job.progress),
              Color::cmyMagenta(),      true};
    case PrintQueueStatus::done:
      return {QStringLiteral("Done"),
              QStringLiteral("checkmark.circle.fill"),
              Color::cmyCyan(),
              std::nullopt,
              {},
              false};
    case PrintQueueStatus::error:
      return {QStringLiteral("Error"),
              QStringLiteral("exclamationmark.triangle.fill"),
              Color::signalRed(),
              std::nullopt,
              {},
              false};
    // Canceled leaves the switch for the return below it, so the function also has a result for a
    // value outside the listed cases.
    case PrintQueueStatus::canceled:
      break;
  }
  return {QStringLiteral("Canceled"),
          QStringLiteral("xmark.circle.fill"),
          Color::themeTextMuted(),
          std::nullopt,
          {},
          false};
}

std::optional<QString> printQueueMoreText(std::size_t jobCount) {
  // The test has to come before the subtraction, which is unsigned and would wrap to a huge number
  // for fewer than four jobs.
  if (jobCount <= kCompactQueueRows) return std::nullopt;
  return QStringLiteral("+ %1 more").arg(jobCount - kCompactQueueRows);
}

}  // namespace glimra
