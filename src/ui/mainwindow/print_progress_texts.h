#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <string>
#include <vector>

#include "state/print_queue_model.h"

namespace glimra {

class Dialogs;
struct SheetSettings;

// The texts of the print progress sheet, as plain functions of the job's values.

// "T+MM:SS" of the time since the in-progress panel appeared; minutes are not limited to
// two digits ("T+123:04"). A negative time reads T+00:00.
QString elapsedText(std::chrono::milliseconds elapsed);

// The status line: the job's message, or the waiting text when it has none; in upper case.
QString statusLineText(const std::string& statusMessage);

// The sheet's media size as the completion summary names it: "4 x 7 in", "4 x 6 in", or a
// custom size with up to two decimals ("8.5 x 11 in").
QString mediaSizeText(const SheetSettings& sheet);

// "3 STICKERS - 4 X 7 IN", or the size alone without stickers; in upper case.
QString completionSummary(int stickerCount, bool supportsCut, const QString& sizeText);

// "Your sheet is ready. ..." ending in "peel it off." for a cut sheet, "pin it up." otherwise.
QString completionSentence(bool supportsCut);

// The exported log: one line per event, local time "yyyy-MM-ddTHH:mm:ss.zzz", the tag in
// upper case in brackets, the message; joined by line feeds with none after the last; UTF-8.
QByteArray printLogText(const std::vector<JobEvent>& events);

// "glimra-print-yyyyMMdd-HHmmss.log" for a local time.
QString printLogFileName(const QDateTime& now);

// Asks where to save the log (proposing printLogFileName of `now`) and writes it there
// atomically; a failed write is shown in an alert. Cancelling does nothing, and so does
// having no dialogs.
void exportPrintLog(Dialogs* dialogs, const std::vector<JobEvent>& events, const QDateTime& now);

}  // namespace glimra
