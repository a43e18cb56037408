#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace glimra {

// The data folder's environment variable pointed elsewhere for the length of a scope.
class ScopedDataHome {
 public:
  explicit ScopedDataHome(const QString& path) : saved_(qgetenv("XDG_DATA_HOME")) {
    qputenv("XDG_DATA_HOME", path.toUtf8());
  }
  ~ScopedDataHome() { qputenv("XDG_DATA_HOME", saved_); }
  ScopedDataHome(const ScopedDataHome&) = delete;
  ScopedDataHome& operator=(const ScopedDataHome&) = delete;

 private:
  QByteArray saved_;
};

}  // namespace glimra
