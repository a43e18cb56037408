/*
 * Queues each operation on the document's file as a job for a single thread, so that a write finds
 * the image texts and the knowledge of the file as the jobs asked before it left them. Failures
 * travel back in the Outcome rather than as exceptions.
 */
#include "state/layout_writer.h"

#include <exception>

namespace glimra {

LayoutWriter::LayoutWriter() {
  // One thread is what keeps the jobs in order and texts_ in the hands of one job at a time.
  pool_.setMaxThreadCount(1);
  pool_.setObjectName(QStringLiteral("com.glimra.documentwriter"));
  apart_.setMaxThreadCount(1);
  apart_.setObjectName(QStringLiteral("com.glimra.documentwriter.apart"));
}

LayoutWriter::~LayoutWriter() {
  // The jobs use texts_ and file_, which are destroyed before the pools as they are declared after
  // them, so the wait cannot be left to the pools' own destructors.
  pool_.waitForDone();
  apart_.waitForDone();
}

QFuture<LayoutWriter::Outcome> LayoutWriter::write(LayoutSaveSnapshot snapshot, QString path,
                                                   bool ownFile, std::optional<FileStamp> seen) {
  return run([this, snapshot = std::move(snapshot), path = std::move(path), ownFile,
              seen](ImageTexts& texts) {
    Outcome outcome;
    // A save takes seconds, and another program may put its version there meanwhile.
    try {
      const PlaceFile place = ownFile ? file_.placing(path, outcome.keptAside)
                                      : file_.placingAtNewName(path, seen, outcome.keptAside);
      // Reached only when the write did not throw: after a failure the file stays known as it was
      // before.
      file_.know(path, snapshot.write(path, &texts, place));
    } catch (const std::exception& error) {
      outcome.failure = error.what();
    }
    return outcome;
  });
}

void LayoutWriter::know(QString path, FileFingerprint asRead) {
  run([this, path = std::move(path), asRead](ImageTexts&) { file_.know(path, asRead); });
}

void LayoutWriter::keepImageTexts(std::vector<ImageTexts::Written> images) {
  run([images = std::move(images)](ImageTexts& texts) mutable {
    texts.replaceWith(std::move(images));
  });
}

void LayoutWriter::knowAsItIs(QString path) {
  run([this, path = std::move(path)](ImageTexts&) { file_.knowAsItIs(path); });
}

}  // namespace glimra
