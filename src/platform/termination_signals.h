#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

namespace glimra {

// Turns the signals by which a session or a terminal asks the process to end (SIGTERM,
// SIGINT, SIGHUP) into `terminationRequested` on the thread that made this, so the
// application can quit the ordinary way and save what it keeps instead of being cut off.
// Each signal is caught once: a second one ends the process as it would have without this,
// and so does the first when the event loop has not taken it up within a second (the main
// thread held up by long work). One instance at a time; the previous handlers, and that of
// SIGALRM, which it uses, come back when it goes.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 signals:
  void terminationRequested(int signalNumber);

 private:
  void readPending();

  int sockets_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
  struct sigaction previous_[3] = {};
  struct sigaction previousAlarm_ = {};
};

}  // namespace glimra
