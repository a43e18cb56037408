#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <memory>
#include <utility>

#include "platform/line_logger.h"

namespace glimra {

namespace {

constexpr int kTimeoutMs = 2000;
constexpr int kRetryMs = 100;
const QByteArray kReceived("\x06");
// The files wait for an answer to a question: the launch waits with them, without a deadline.
const QByteArray kHeld("\x16");
constexpr qsizetype kLengthBytes = 4;
const std::string kTag = "[Single instance] ";

// Beside the socket, where Qt puts a socket of that name.
QString lockPathOf(const QString& socketName) {
  const QString socket =
      QDir::isAbsolutePath(socketName) ? socketName : QDir::tempPath() + u'/' + socketName;
  return socket + QStringLiteral(".lock");
}

}  // namespace

QString SingleInstance::socketNameForUser() {
  return QStringLiteral("glimra-%1").arg(getuid());
}

SingleInstance::SingleInstance(QString socketName, std::chrono::milliseconds wholeMessageWithin,
                               QObject* parent)
    : QObject(parent),
      socketName_(std::move(socketName)),
      wholeMessageWithin_(wholeMessageWithin) {}

SingleInstance::~SingleInstance() {
  if (lock_ >= 0) ::close(lock_);
}

bool SingleInstance::takeLock() {
  if (lock_ >= 0) return true;
  const int descriptor = ::open(QFile::encodeName(lockPathOf(socketName_)).constData(),
                                O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Where no lock can be had at all, the socket alone tells a running instance, as it did.
  if (descriptor < 0) return true;
  if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
    lock_ = descriptor;
    return true;
  }
  const bool held = errno == EWOULDBLOCK;
  ::close(descriptor);
  return !held;
}

QByteArray SingleInstance::encode(const QStringList& files) {
  QByteArray paths;
  for (const QString& file : files) paths += file.toUtf8() + '\n';
  QByteArray message(kLengthBytes, Qt::Uninitialized);
  qToBigEndian(static_cast<quint32>(paths.size()), message.data());
  return message + paths;
}

QStringList SingleInstance::decode(const QByteArray& message) {
  QStringList files;
  for (const QByteArray& line : message.split('\n')) {
    if (!line.isEmpty()) files.append(QString::fromUtf8(line));
  }
  return files;
}

SingleInstance::HandOver SingleInstance::handOver(const QStringList& files,
                                                  std::chrono::milliseconds patience,
                                                  std::chrono::milliseconds endingPatience) {
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    QLocalSocket socket;
    socket.connectToServer(socketName_);
    if (!socket.waitForConnected(kTimeoutMs)) {
      // Nobody listens: no instance runs, or one is ending and holds the lock until it is gone
      // (or another launch has just taken it and listens in a moment).
      if (takeLock()) return HandOver::noInstance;
      if (waited.elapsed() >= endingPatience.count()) return HandOver::stillEnding;
      QThread::msleep(kRetryMs);
      continue;
    }
    socket.write(encode(files));
    socket.flush();
    // The running instance answers once the message is whole, then hangs up; one that hangs
    // up without answering had no room for this launch and is asked again. One that stays
    // silent is busy, and is not sent the files twice. One that holds the files waits for the
    // user's answer, which has no deadline.
    bool held = false;
    QByteArray answer;
    for (;;) {
      while (socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState) {
        const qint64 left = held ? -1 : patience.count() - waited.elapsed();
        if (!held && left <= 0) break;
        if (!socket.waitForReadyRead(static_cast<int>(left))) break;
      }
      answer = socket.read(1);
      if (answer != kHeld) break;
      held = true;
    }
    if (answer == kReceived) return HandOver::delivered;
    // Hung up on after the question: the instance ends, and is waited for from now.
    if (held) waited.restart();
    if (socket.state() == QLocalSocket::ConnectedState || waited.elapsed() >= patience.count()) {
      return HandOver::refused;
    }
    QThread::msleep(kRetryMs);
  }
}

bool SingleInstance::listen() {
  if (!takeLock()) return false;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
  if (server_->listen(socketName_)) return true;
  QLocalServer::removeServer(socketName_);
  return server_->listen(socketName_);
}

void SingleInstance::stopTakingFiles() {
  takesFiles_ = false;
  if (server_) server_->close();
  giveBackHeldFiles();
}

void SingleInstance::letGo() {
  stopTakingFiles();
  if (lock_ >= 0) ::close(std::exchange(lock_, -1));
}

void SingleInstance::giveBackHeldFiles() {
  if (!held_.empty()) logLine(kTag + "Gave back files handed over as Glimra ends");
  for (const Held& held : std::exchange(held_, {})) {
    if (held.socket) held.socket->abort();
  }
}

void SingleInstance::handOnHeldFiles() {
  for (Held& held : std::exchange(held_, {})) handOn(held.socket, held.files);
}

bool SingleInstance::takesFiles() const {
  return takesFiles_ && (!takesFilesNow || takesFilesNow());
}

void SingleInstance::acceptConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    if (!takesFiles_) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    if (connections_ >= kMaxConnections) {
      logLine(kTag + "Closed a connection: too many are waiting for their message");
      socket->abort();
      socket->deleteLater();
      continue;
    }
    ++connections_;
    connect(socket, &QObject::destroyed, this, [this] { --connections_; });
    auto incoming = std::make_shared<Incoming>();
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, [socket, incoming] {
      // A delivered message's socket lives on until the event loop it was delivered from
      // deletes it, which an alert opened for its files holds up.
      if (incoming->finished) return;
      logLine(kTag + "Dropped a message that did not arrive whole in time");
      incoming->finished = true;
      socket->abort();
    });
    deadline->start(wholeMessageWithin_);
    connect(socket, &QLocalSocket::readyRead, socket,
            [this, socket, incoming] { receive(*socket, *incoming); });
    connect(socket, &QLocalSocket::disconnected, socket, [socket, incoming] {
      if (!incoming->finished) logLine(kTag + "Dropped a message that was cut short");
      socket->deleteLater();
    });
    // Bytes may have come with the connection.
    receive(*socket, *incoming);
  }
}

void SingleInstance::receive(QLocalSocket& socket, Incoming& incoming) {
  if (incoming.finished) {
    socket.readAll();
    return;
  }
  incoming.bytes += socket.readAll();
  if (incoming.bytes.size() < kLengthBytes) return;
  const quint32 length = qFromBigEndian<quint32>(incoming.bytes.constData());
  if (length > kMessageLimit) {
    logLine(kTag + "Dropped a message of " + std::to_string(length) + " bytes, over the limit");
    incoming.finished = true;
    socket.abort();
    return;
  }
  if (incoming.bytes.size() - kLengthBytes < length) return;
  if (!takesFiles_) {
    incoming.finished = true;
    socket.abort();
    return;
  }
  const QStringList files = decode(incoming.bytes.mid(kLengthBytes, length));
  incoming.finished = true;
  incoming.bytes.clear();
  // Answered and handed on once Qt has returned from this read: opening the files may ask
  // "Save changes?", whose event loop sees the hang-up and deletes the socket Qt is still
  // reading. Not answered before: the application may have begun to end by then.
  QMetaObject::invokeMethod(
      this, [this, socket = QPointer<QLocalSocket>(&socket), files] { handOn(socket, files); },
      Qt::QueuedConnection);
}

void SingleInstance::handOn(QLocalSocket* socket, const QStringList& files) {
  if (!takesFiles()) {
    // The launch asks again, and starts on its own once this instance is gone.
    logLine(kTag + "Gave back files handed over as Glimra ends");
    if (socket) socket->abort();
    return;
  }
  if (holdsFilesNow && holdsFilesNow()) {
    // Files of a launch that has gone meanwhile open all the same, as if it had waited.
    if (socket) socket->write(kHeld);
    held_.push_back({socket, files});
    return;
  }
  if (socket) {
    socket->write(kReceived);
    socket->disconnectFromServer();
  }
  emit filesReceived(files);
}

}  // namespace glimra
