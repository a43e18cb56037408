#include "platform/sha256.h"

#include <QCryptographicHash>

namespace glimra {

std::string sha256Hex(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

}  // namespace glimra
