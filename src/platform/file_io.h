#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>
#include <stdexcept>

namespace glimra {

// A file could not be read or written; the message is fit to show to the user.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes through a temporary file in the same folder and renames it over the target, so a
// crash or a full disk never leaves a half-written file behind. Creates missing folders.
void writeFileAtomically(const QString& path, const QByteArray& bytes);
// The same for content produced in pieces (large documents are never held whole in memory).
void writeFileAtomically(const QString& path,
                         const std::function<void(QIODevice& file)>& writeContent);

// Reads a whole file; throws FileError when it cannot be opened or is larger than `maxBytes`.
QByteArray readFile(const QString& path, qint64 maxBytes = qint64{1} << 31);

}  // namespace glimra
