#include "platform/json_file.h"

#include <QFileInfo>

#include "platform/file_io.h"

namespace glimra {

void writeJsonFile(const QString& path, json::Ordered value) {
  const std::string text = json::writePretty(std::move(value));
  writeFileAtomically(path, QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
}

json::Value readJsonFile(const QString& path, qint64 maxBytes) {
  const QByteArray bytes = readFile(path, maxBytes);
  try {
    return json::parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const json::DecodeError& error) {
    throw json::DecodeError({}, QFileInfo(path).fileName().toStdString() + " is " + error.reason());
  }
}

}  // namespace glimra
