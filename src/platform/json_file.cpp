#include "platform/json_file.h"

#include <QFileInfo>

#include "platform/file_io.h"
#include "platform/file_stamp.h"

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
  // Read into memory, never mapped: a file cut short while a mapping of it is parsed ends the
  // program with a bus error, and a document handed over by a sync tool may well be.
  const FileStamp before = FileStamp::of(*file);
  const QByteArray bytes = readAtMost(*file, path, maxBytes);
  // A file rewritten or cut short meanwhile holds neither the old text nor surely the new.
  if (bytes.size() != before.size || FileStamp::of(*file) != before) {
    throw FileChanged::whileRead(path);
  }
  return parseNamed(path, viewOf(bytes));
}

}  // namespace glimra
