#include "platform/termination_signals.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <cstring>

namespace glimra {
namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// A signal handler may only do async-signal-safe work, so it writes the signal's number to
// a socket that the event loop watches. The descriptor, the signal being carried out and the
// deadline are the process-wide state here, as a handler can reach nothing else.
volatile std::sig_atomic_t writeEnd = -1;
volatile std::sig_atomic_t awaited = 0;
volatile std::sig_atomic_t deadlineMilliseconds = 0;

// Called from the signal handler. POSIX does not list setitimer as async-signal-safe, but on
// Linux it is a plain system call touching no user-space state, and the arithmetic is plain.
void setDeadlineTimer(long milliseconds) {
  itimerval timer{};
  timer.it_value.tv_sec = static_cast<time_t>(milliseconds / 1000);
  timer.it_value.tv_usec = static_cast<suseconds_t>(milliseconds % 1000 * 1000);
  ::setitimer(ITIMER_REAL, &timer, nullptr);
}

extern "C" void onTerminationSignal(int signalNumber) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signalNumber);
  if (writeEnd >= 0) {
    // A full socket already holds a request to end; nothing more is needed.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &number, 1);
    awaited = signalNumber;
    // From the signal on, not from when the event loop takes it up: a main thread held up by
    // long work uses the same time the saves would, and a short wait for it alone ended a
    // busy session with nothing kept.
    setDeadlineTimer(deadlineMilliseconds);
  }
  errno = saved;
}

// The request was not carried out in time: the signal, whose handler was reset when it came,
// ends the process as it would have without this.
extern "C" void onDeadline(int) {
  if (awaited != 0) ::raise(awaited);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent, std::chrono::milliseconds deadline)
    : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets_) != 0) {
    qWarning("[Signals] No socket for termination signals: %s", std::strerror(errno));
    return;
  }
  writeEnd = sockets_[0];
  deadlineMilliseconds = static_cast<std::sig_atomic_t>(deadline.count());
  notifier_ = new QSocketNotifier(sockets_[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (std::size_t i = 0; i < kSignals.size(); ++i)
    ::sigaction(kSignals[i], &action, &previous_[i]);
  struct sigaction alarm {};
  alarm.sa_handler = onDeadline;
  sigemptyset(&alarm.sa_mask);
  ::sigaction(SIGALRM, &alarm, &previousAlarm_);
}

TerminationSignals::~TerminationSignals() {
  if (sockets_[0] < 0) return;
  // A request under way keeps its timer and the handler that carries the deadline out.
  if (!deadlineOutlivesThis_ || awaited == 0) {
    setDeadlineTimer(0);
    awaited = 0;
    ::sigaction(SIGALRM, &previousAlarm_, nullptr);
  }
  for (std::size_t i = 0; i < kSignals.size(); ++i)
    ::sigaction(kSignals[i], &previous_[i], nullptr);
  writeEnd = -1;
  ::close(sockets_[0]);
  ::close(sockets_[1]);
}

void TerminationSignals::readPending() {
  unsigned char number = 0;
  while (::read(sockets_[1], &number, 1) == 1) emit terminationRequested(number);
}

}  // namespace glimra
