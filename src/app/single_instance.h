#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <vector>

#include <QLocalSocket>

class QLocalServer;

namespace glimra {

// One running application per user: a later launch hands its files to the running one over
// a local socket and exits. The message is the length of what follows as four bytes, most
// significant first, then the files' absolute paths, one per line, UTF-8; the running one
// answers a whole message with one byte before it hangs up, as it hands the files on. A message
// that does not arrive whole is dropped: a sender killed halfway never opens a shortened path.
// While the running one asks whether to quit, it answers with another byte first and keeps the
// connection until the answer: the launch waits for it however long the user takes.
//
// The running instance holds a lock beside its socket for as long as its process lives. An
// instance that is ending stops listening but keeps the lock until it is gone, so that a launch
// meanwhile neither hands its files to a process that would drop them nor starts a second
// instance beside one still writing the library: it waits for the lock, then comes up itself.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // Connections waiting at once for their message; more are closed as they come.
  static constexpr int kMaxConnections = 8;
  // The longest message; a longer one is not a list of paths.
  static constexpr quint32 kMessageLimit = 4 * 1024 * 1024;

  // The socket name of this user's instance.
  static QString socketNameForUser();

  // `wholeMessageWithin`: a connection is closed when its message is not whole by then.
  explicit SingleInstance(QString socketName,
                          std::chrono::milliseconds wholeMessageWithin = std::chrono::seconds(5),
                          QObject* parent = nullptr);
  ~SingleInstance() override;

  enum class HandOver {
    delivered,
    // No instance is running: this one is to become it, and holds the lock for it.
    noInstance,
    // One is running but did not take the files in time (too many launches at once, or
    // too busy to answer).
    refused,
    // One is ending and was still there when `endingPatience` had passed.
    stillEnding,
  };
  // How long a launch waits for an instance that is ending: longer than an ending takes at a
  // signal, whose deadline ends the process.
  static constexpr std::chrono::milliseconds kEndingPatience{20000};
  // Gives the files (none: just wake the running instance) to an instance already running.
  // A busy instance is asked again until `patience` has passed; one that is ending is waited
  // for until it is gone, for at most `endingPatience`, and this launch is then to become the
  // instance.
  HandOver handOver(const QStringList& files,
                    std::chrono::milliseconds patience = std::chrono::seconds(10),
                    std::chrono::milliseconds endingPatience = kEndingPatience);
  // Becomes the running instance: false when another holds the lock. A socket left behind by a
  // crashed instance is taken over.
  bool listen();
  // The instance is ending: from now on a launch is hung up on without an answer, its files
  // given back, even those that came before but are not yet handed on, and the socket goes, so
  // that a launch waits for this instance to be gone and then starts a window of its own. The
  // lock stays until the process ends, so that no second instance starts while this one still
  // writes the library.
  void stopTakingFiles();
  // The instance has ended and writes nothing more: the lock goes now, before the process waits
  // for the work it leaves on its way out, so that a launch meanwhile comes up at once.
  void letGo();
  // Asked before each message's files are handed on; false gives them back as after
  // stopTakingFiles, but the instance goes on listening (the application is quitting and may
  // yet be told not to).
  std::function<bool()> takesFilesNow;
  // Asked next: true keeps the files, and their launch waiting, until handOnHeldFiles (the
  // question is answered and the application goes on) or stopTakingFiles (it ends, and the
  // launch comes up once it is gone).
  std::function<bool()> holdsFilesNow;
  // The files held meanwhile are handed on, in arrival order.
  void handOnHeldFiles();

  static QByteArray encode(const QStringList& files);
  static QStringList decode(const QByteArray& message);

 signals:
  // Another launch handed these files over (possibly none).
  void filesReceived(const QStringList& files);

 private:
  // A connection's message as it arrives; finished once delivered or refused.
  struct Incoming {
    QByteArray bytes;
    bool finished = false;
  };

  void acceptConnection();
  // Collects the message; a whole one is handed on and ends the connection.
  void receive(QLocalSocket& socket, Incoming& incoming);
  // Answers a whole message and hands its files on, or hangs up on it when they cannot be taken.
  void handOn(QLocalSocket* socket, const QStringList& files);
  bool takesFiles() const;
  // Hangs up on the launches held, giving their files back.
  void giveBackHeldFiles();
  // Takes the instance lock without waiting; true when held.
  bool takeLock();

  QString socketName_;
  // The lock's descriptor while held; it is let go once the instance has ended, or as the
  // process does.
  int lock_ = -1;
  std::chrono::milliseconds wholeMessageWithin_;
  QLocalServer* server_ = nullptr;
  int connections_ = 0;
  bool takesFiles_ = true;
  struct Held {
    QPointer<QLocalSocket> socket;
    QStringList files;
  };
  std::vector<Held> held_;
};

}  // namespace glimra
