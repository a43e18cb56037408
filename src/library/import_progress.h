#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "library/import_store_gate.h"
#include "library/import_store_gates.h"

namespace glimra {

// How far the imports in flight have come: the files done (imported, found to be
// duplicates, or failed) of the files taken on, the files whose reads they still wait for, and
// the user's request to stop them, which gives those reads up.
// Imports running side by side share one count, which starts again from nothing when the
// last of them ends.
class ImportProgress : public QObject {
  Q_OBJECT

 public:
  // One import's part of the count, held for as long as the import runs. Files neither
  // done nor failed when it ends (the import was cancelled) leave the total again.
  class Share {
   public:
    Share(ImportProgress& progress, qsizetype files);
    ~Share();
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

    void fileDone();
    void fileFailed();
    // The read of `file` has not answered for a while: the import waits for it while it goes on
    // with the others. Said until `answered`, the import ends or it is cancelled.
    void waitingFor(const QString& file);
    void answered(const QString& file);
    // Whether the user asked to stop the imports since this one began.
    bool cancelled() const;
    // This import's gate into the library, which a cancel closes.
    const std::shared_ptr<ImportStoreGate>& gate() const { return gate_; }

   private:
    void finishOne();

    QPointer<ImportProgress> progress_;
    qsizetype remaining_;
    quint64 generation_;
    std::shared_ptr<ImportStoreGate> gate_;
    QStringList waitingFor_;
  };

  explicit ImportProgress(QObject* parent = nullptr);

  qsizetype done() const { return done_; }
  qsizetype total() const { return total_; }
  qsizetype failed() const { return failed_; }
  bool isRunning() const { return shares_ > 0; }
  // The files whose reads the imports in flight wait for, which have not answered for a while,
  // in the order they were found stalled.
  const QStringList& waitingFor() const { return waitingFor_; }

  // Stops every import in flight: no further file is started, none is written into the library
  // any more, and what was imported stays.
  void cancel();
  // Of the imports in flight, the work on the library's own disk (see ImportStoreGate).
  int storesUnderWay() const { return gates_.underWay(); }
  // The gates of the imports in flight, which the quit holds while it asks.
  ImportStoreGates& gates() { return gates_; }

 signals:
  void changed();
  // The imports in flight were stopped.
  void cancelled();

 private:
  qsizetype done_ = 0;
  qsizetype total_ = 0;
  qsizetype failed_ = 0;
  QStringList waitingFor_;
  int shares_ = 0;
  quint64 generation_ = 0;
  ImportStoreGates gates_;
};

}  // namespace glimra
