#include "app/single_instance.h"

#include <unistd.h>
#include <QLocalServer>
#include <QLocalSocket>

namespace glimra {

namespace {
constexpr int kTimeoutMs = 2000;
// A message is a list of paths; anything larger is not one.
constexpr qint64 kMessageLimit = 4 * 1024 * 1024;
}  // namespace

QString SingleInstance::socketNameForUser() {
  return QStringLiteral("glimra-%1").arg(getuid());
}

SingleInstance::SingleInstance(QString socketName, QObject* parent)
    : QObject(parent), socketName_(std::move(socketName)) {}

SingleInstance::~SingleInstance() = default;

QByteArray SingleInstance::encode(const QStringList& files) {
  QByteArray message;
  for (const QString& file : files) message += file.toUtf8() + '\n';
  return message;
}

QStringList SingleInstance::decode(const QByteArray& message) {
  QStringList files;
  for (const QByteArray& line : message.split('\n')) {
    if (!line.isEmpty()) files.append(QString::fromUtf8(line));
  }
  return files;
}

bool SingleInstance::handOver(const QStringList& files) const {
  QLocalSocket socket;
  socket.connectToServer(socketName_);
  if (!socket.waitForConnected(kTimeoutMs)) return false;
  socket.write(encode(files));
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kTimeoutMs);
  return true;
}

bool SingleInstance::listen() {
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
  if (server_->listen(socketName_)) return true;
  QLocalServer::removeServer(socketName_);
  return server_->listen(socketName_);
}

void SingleInstance::acceptConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
      *buffer += socket->readAll();
      if (buffer->size() > kMessageLimit) socket->abort();
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
      *buffer += socket->readAll();
      socket->deleteLater();
      if (buffer->size() > kMessageLimit) return;
      emit filesReceived(decode(*buffer));
    });
  }
}

}  // namespace glimra
