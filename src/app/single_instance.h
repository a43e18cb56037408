#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace glimra {

// One running application per user: a later launch hands its files to the running one over
// a local socket and exits. The message is the files' absolute paths, one per line, UTF-8.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // The socket name of this user's instance.
  static QString socketNameForUser();

  explicit SingleInstance(QString socketName, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Gives the files (none: just wake the running instance) to an instance already running;
  // false when there is none.
  bool handOver(const QStringList& files) const;
  // Becomes the running instance; a socket left behind by a crashed instance is taken over.
  bool listen();

  static QByteArray encode(const QStringList& files);
  static QStringList decode(const QByteArray& message);

 signals:
  // Another launch handed these files over (possibly none).
  void filesReceived(const QStringList& files);

 private:
  void acceptConnection();

  QString socketName_;
  QLocalServer* server_ = nullptr;
};

}  // namespace glimra
