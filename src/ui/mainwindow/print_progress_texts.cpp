/*
 * Turns a job's values into the strings on the sheet and its events into a log file. The text
 * functions keep no state and work from their arguments; exportPrintLog() alone has effects,
 * joining the proposed name, the save dialog and the write. Upper-casing comes last in a text, so
 * it covers the joined parts as well.
 */
#include "ui/mainwindow/print_progress_texts.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "model/sheet_settings.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/number_text.h"
#include "state/display_texts.h"

namespace glimra {
namespace {

QString tagText(JobEvent::Tag tag) {
  switch (tag) {
    case JobEvent::Tag::ok:
      return QStringLiteral("OK");
    case JobEvent::Tag::info:
      return QStringLiteral("INFO");
    case JobEvent::Tag::warn:
      return QStringLiteral("WARN");
    case JobEvent::Tag::error:
      return QStringLiteral("ERROR");
  }
  // Reached only by a value outside the enumerators, which then reads as INFO.
  return QStringLiteral("INFO");
}

// Inches with up to two decimals and no trailing zeros: "4", "8.5", "4.25".
QString inchesText(double inches) {
  QString text = QString::fromStdString(formatFixed(inches, 2));
  // Requiring a point protects whole numbers: "10.00" shrinks to "10." and then "10", where the
  // loop stops before it can take the last zero.
  while (text.contains(QLatin1Char('.')) && (text.endsWith('0') || text.endsWith('.'))) {
    text.chop(1);
  }
  return text;
}

}  // namespace

QString elapsedText(std::chrono::milliseconds elapsed) {
  // The cast drops the part second, so 1999 ms counts as 1. For 7384 s the parts are 123 and 4,
  // giving T+123:04, since the field width of 2 pads but never cuts.
  const auto seconds =
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
  return QStringLiteral("T+%1:%2")
      .arg(seconds / 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString statusLineText(const std::string& statusMessage) {
  const QString text = statusMessage.empty() ? QStringLiteral("hold your horses, getting ready...")
                                             : QString::fromStdString(statusMessage);
  return text.toUpper();
}

QString mediaSizeText(const SheetSettings& sheet) {
  const Size inches = sheet.sizeInches();
  return inchesText(inches.width) + QStringLiteral(" x ") + inchesText(inches.height) +
         QStringLiteral(" in");
}

QString completionSummary(int stickerCount, bool supportsCut, const QString& sizeText) {
  // A count of zero or less drops both the count and the dash. Upper-casing the whole turns "4 x 7
  // in" into "4 X 7 IN".
  const QString text =
      stickerCount > 0 ? itemCountText(stickerCount, supportsCut) + QStringLiteral(" - ") + sizeText
                       : sizeText;
  return text.toUpper();
}

QString completionSentence(bool supportsCut) {
  return supportsCut ? QStringLiteral("Your sheet is ready. Pull it out, peel it off.")
                     : QStringLiteral("Your sheet is ready. Pull it out, pin it up.");
}

QByteArray printLogText(const std::vector<JobEvent>& events) {
  QByteArray text;
  for (const JobEvent& event : events) {
    // The break goes before each event but the first, so none trails. An event with an empty
    // message still gets its line, and no events give an empty file.
    if (!text.isEmpty()) text += '\n';
    // The C locale's digits, whatever the user's locale: the file is data.
    text +=
        QLocale::c()
            .toString(event.timestamp.toLocalTime(), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"))
            .toUtf8();
    text += " [" + tagText(event.tag).toUtf8() + "] ";
    text += QByteArray::fromStdString(event.message);
  }
  return text;
}

QString printLogFileName(const QDateTime& now) {
  // A local time of 14:05:07 ends the name in "-140507.log".
  return QStringLiteral("glimra-print-") +
         QLocale::c().toString(now.toLocalTime(), QStringLiteral("yyyyMMdd-HHmmss")) +
         QStringLiteral(".log");
}

void exportPrintLog(Dialogs* dialogs, const std::vector<JobEvent>& events, const QDateTime& now) {
  if (dialogs == nullptr) return;
  SavePanel panel;
  panel.title = QStringLiteral("Save Print Log");
  panel.suggestedName = printLogFileName(now);
  panel.allowedSuffixes = {QStringLiteral("log"), QStringLiteral("txt")};
  const std::optional<QString> target = dialogs->chooseSaveLocation(panel);
  // No target means the user cancelled, which is not an error and shows no alert.
  if (!target) return;
  // The function returns nothing, so the alert is the only sign of failure its caller or user
  // gets. Only exceptions derived from std::exception are handled here.
  try {
    writeFileAtomically(*target, printLogText(events));
  } catch (const std::exception& error) {
    Alert alert;
    alert.style = Alert::Style::critical;
    alert.message = QStringLiteral("The log could not be saved.");
    alert.informativeText = QString::fromUtf8(error.what());
    dialogs->runAlert(alert);
  }
}

}  // namespace glimra
