/*
 * Words the message about a file moved aside and sends it to the log and an alert, or to the
 * stored list once the process is ending. An entry stays in beingTold_ while its alert is up, so
 * the ending can still note it.
 */
#include "state/kept_aside_teller.h"

#include <QFileInfo>
#include <utility>

#include "platform/dialogs.h"
#include "platform/line_logger.h"
#include "state/kept_aside_at_end.h"

namespace glimra {

void KeptAsideTeller::noteForTheNextStart() {
  ending_ = true;
  // The exchange empties the list, so a second call notes nothing twice.
  for (const Told& told : std::exchange(beingTold_, {})) {
    noteKeptAsideAtEnd(*defaults_, told.file, told.keptAs, told.saved);
  }
}

void KeptAsideTeller::tell(const QString& file, const QString& keptAs, bool saved) {
  if (ending_) {
    noteKeptAsideAtEnd(*defaults_, file, keptAs, saved);
    return;
  }
  const QString text = keptAsideText(file, keptAs, saved);
  logLine("[Files] " + text.toStdString());
  if (dialogs_ == nullptr) return;
  Alert alert;
  alert.style = Alert::Style::warning;
  alert.message = text;
  // Until it is answered: should the process be told to end meanwhile, nobody reads it, and
  // the ending notes it instead.
  const Told told{file, keptAs, saved};
  beingTold_.push_back(told);
  dialogs_->runAlert(alert);
  // Erased by value, since the list may have been emptied or have grown while the alert was up.
  std::erase(beingTold_, told);
}

QString keptAsideText(const QString& file, const QString& keptAs, bool saved) {
  // Both names go in with one arg call, so a "%2" within a file name stays as it is.
  const QString kept = QStringLiteral(
                           "\u201C%1\u201D was changed by another program. That file was kept as "
                           "\u201C%2\u201D")
                           .arg(QFileInfo(file).fileName(), keptAs);
  return saved ? kept + QStringLiteral(" and what Glimra shows was saved in its place.")
               : kept + QLatin1Char('.');
}

}  // namespace glimra
