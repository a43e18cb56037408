#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>

class QLocalServer;
class QLocalSocket;

namespace glimra {

// One running application per user: a later launch hands its files to the running one over
// a local socket and exits. The message is the length of what follows as four bytes, most
// significant first, then the files' absolute paths, one per line, UTF-8; the running one
// answers a whole message with one byte before it hangs up. A message that does not arrive
// whole is dropped: a sender killed halfway never opens a shortened path.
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
    // No instance is running: this one is to become it.
    noInstance,
    // One is running but did not take the files in time (too many launches at once, or
    // too busy to answer).
    refused,
  };
  // Gives the files (none: just wake the running instance) to an instance already running.
  // A busy instance is asked again until `patience` has passed.
  HandOver handOver(const QStringList& files,
                    std::chrono::milliseconds patience = std::chrono::seconds(10)) const;
  // Becomes the running instance; a socket left behind by a crashed instance is taken over.
  bool listen();
  // From now on every launch is hung up on without an answer, so that it asks again until
  // this instance is gone and then starts a window of its own: an instance on its way out
  // would take the files and open no window. The socket stays, so that no second instance
  // starts while this one still writes the library.
  void stopTakingFiles();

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
  // Collects the message; a whole one is delivered and ends the connection.
  void receive(QLocalSocket& socket, Incoming& incoming);

  QString socketName_;
  std::chrono::milliseconds wholeMessageWithin_;
  QLocalServer* server_ = nullptr;
  int connections_ = 0;
  bool takesFiles_ = true;
};

}  // namespace glimra
