#pragma once

#include <QObject>
#include <chrono>
#include <csignal>

class QSocketNotifier;

namespace glimra {

// Turns the signals by which a session or a terminal asks the process to end (SIGTERM,
// SIGINT, SIGHUP) into `terminationRequested` on the thread that made this, so the
// application can save what it keeps instead of being cut off.
// Each signal is caught once: a second one ends the process as it would have without this,
// and so does the first when the process has not ended `deadline` after it came, whether the
// event loop took it up late (the main thread held up by long work) or what it started did
// not end (a save stuck on a hung disk): the desktop that asked kills it soon anyway.
// One instance at a time; the previous handlers, and that of SIGALRM, which it uses, come
// back when it goes.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kDeadline{8000};

  explicit TerminationSignals(QObject* parent = nullptr,
                              std::chrono::milliseconds deadline = kDeadline);
  ~TerminationSignals() override;

  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // From now on a request taken up keeps its deadline when this goes, until the process ends:
  // what runs after this object (the application object's wait for its workers, the static
  // objects' teardown) is part of the ending the desktop gave that time to.
  void holdDeadlineUntilTheProcessEnds() { deadlineOutlivesThis_ = true; }

 signals:
  void terminationRequested(int signalNumber);

 private:
  void readPending();

  int sockets_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
  struct sigaction previous_[3] = {};
  struct sigaction previousAlarm_ = {};
  bool deadlineOutlivesThis_ = false;
};

}  // namespace glimra
