#include "platform/json_file.h"

#include <QFileInfo>

#include "platform/file_io.h"

namespace glimra {
namespace {

json::Value parseNamed(const QString& path, std::string_view text) {
  try {
    return json::parse(text);
  } catch (const json::DecodeError& error) {
    throw json::DecodeError({}, QFileInfo(path).fileName().toStdString() + " is " + error.reason());
  }
}

std::string_view viewOf(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

void writeJsonFile(const QString& path, json::Ordered value) {
  writeFileAtomically(path, [&value](QIODevice& file) {
    json::writePretty(std::move(value), [&file](std::string_view piece) {
      file.write(piece.data(), static_cast<qint64>(piece.size()));
    });
  });
}

json::Value readJsonFile(const QString& path, qint64 maxBytes) {
  const auto file = openRegularFile(path, maxBytes);
  // Mapped rather than read: the text is scanned once, so copying it first is waste. The
  // mapping ends when the file closes.
  // The size is taken once: the file may grow while it is open.
  const qint64 size = file->size();
  const uchar* mapped = size > 0 && size <= maxBytes ? file->map(0, size) : nullptr;
  if (mapped == nullptr) return parseNamed(path, viewOf(readAtMost(*file, maxBytes)));
  return parseNamed(path, {reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(size)});
}

}  // namespace glimra
