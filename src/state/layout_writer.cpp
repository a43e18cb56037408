#include "state/layout_writer.h"

#include <exception>

#include "platform/file_io.h"
#include "platform/file_set_aside.h"
#include "platform/line_logger.h"

namespace glimra {

LayoutWriter::LayoutWriter() {
  pool_.setMaxThreadCount(1);
  pool_.setObjectName(QStringLiteral("com.glimra.documentwriter"));
  apart_.setMaxThreadCount(1);
  apart_.setObjectName(QStringLiteral("com.glimra.documentwriter.apart"));
}

LayoutWriter::~LayoutWriter() {
  pool_.waitForDone();
  apart_.waitForDone();
}

QFuture<LayoutWriter::Outcome> LayoutWriter::write(LayoutSaveSnapshot snapshot, QString path,
                                                   bool ownFile) {
  return run(
      [this, snapshot = std::move(snapshot), path = std::move(path), ownFile](ImageHashes& hashes) {
        Outcome outcome;
        try {
          if (ownFile) outcome.keptAside = keepFileChangedElsewhere(path);
          std::optional<FileFingerprint> written = snapshot.write(path, &hashes);
          knownPath_ = path;
          known_ = std::move(written);
        } catch (const std::exception& error) {
          outcome.failure = error.what();
        }
        return outcome;
      });
}

void LayoutWriter::know(QString path, FileFingerprint asRead) {
  run([this, path = std::move(path), asRead](ImageHashes&) {
    knownPath_ = path;
    known_ = asRead;
  });
}

void LayoutWriter::knowAsItIs(QString path) {
  run([this, path = std::move(path)](ImageHashes&) {
    knownPath_ = path;
    try {
      known_ = FileFingerprint::of(path);
    } catch (const FileError&) {
      known_.reset();
    }
  });
}

std::optional<QString> LayoutWriter::keepFileChangedElsewhere(const QString& path) {
  if (knownPath_ != path) known_.reset();
  knownPath_ = path;
  const std::optional<QString> aside = setAsideIfChangedElsewhere(path, known_);
  if (aside) {
    logLine("[Document] A layout file changed by another program was kept as " +
            aside->toStdString());
  }
  return aside;
}

}  // namespace glimra
