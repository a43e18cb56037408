#include "state/layout_writer.h"

#include <exception>

namespace glimra {

LayoutWriter::LayoutWriter() {
  pool_.setMaxThreadCount(1);
  pool_.setObjectName(QStringLiteral("com.glimra.documentwriter"));
}

LayoutWriter::~LayoutWriter() {
  pool_.waitForDone();
}

QFuture<std::optional<std::string>> LayoutWriter::write(LayoutSaveSnapshot snapshot, QString path) {
  return run([snapshot = std::move(snapshot),
              path = std::move(path)](ImageHashes& hashes) -> std::optional<std::string> {
    try {
      snapshot.write(path, &hashes);
    } catch (const std::exception& error) {
      return error.what();
    }
    return std::nullopt;
  });
}

}  // namespace glimra
