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
      [this, snapshot = std::move(snapshot), path = std::move(path), ownFile](ImageTexts& texts) {
        Outcome outcome;
        try {
          if (ownFile) outcome.keptAside = keepFileChangedElsewhere(path);
          setKnown(path, snapshot.write(path, &texts));
        } catch (const std::exception& error) {
          outcome.failure = error.what();
        }
        return outcome;
      });
}

void LayoutWriter::know(QString path, FileFingerprint asRead) {
  run([this, path = std::move(path), asRead](ImageTexts&) { setKnown(path, asRead); });
}

void LayoutWriter::knowAsItIs(QString path) {
  run([this, path = std::move(path)](ImageTexts&) {
    std::optional<FileFingerprint> known;
    try {
      known = FileFingerprint::of(path);
    } catch (const FileError&) {
      // Unreadable: nothing is known of it.
    }
    setKnown(path, known);
  });
}

std::optional<FileFingerprint> LayoutWriter::knownAt(const QString& path) const {
  const std::lock_guard lock(knownMutex_);
  return knownPath_ == path ? known_ : std::nullopt;
}

void LayoutWriter::setKnown(QString path, std::optional<FileFingerprint> known) {
  const std::lock_guard lock(knownMutex_);
  knownPath_ = std::move(path);
  known_ = std::move(known);
}

std::optional<QString> LayoutWriter::keepFileChangedElsewhere(const QString& path) {
  // Worked on a copy, so that the keep beside the writes is not held up by this file's read.
  std::optional<FileFingerprint> known = knownAt(path);
  const std::optional<QString> aside = setAsideIfChangedElsewhere(path, known);
  setKnown(path, std::move(known));
  if (aside) {
    logLine("[Document] A layout file changed by another program was kept as " +
            aside->toStdString());
  }
  return aside;
}

}  // namespace glimra
