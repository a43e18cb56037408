#pragma once

#include <qcoro/qcorotask.h>

#include <QPromise>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "library/import_store_gate.h"
#include "model/cut_path.h"
#include "model/sticker.h"

namespace glimra {

class SourceReads;

// Reads the image files of an import among the reads of the user's files, a few at a time as one
// source (the drop, folder or choice they came in), then stores them
// (fingerprint, copy or re-encoding) and traces the stored copies on the import's pool, as many
// files at a time as that pool has threads, so a folder of large photos uses every core while
// the main thread only takes the results in. Each file's results reach the main thread as soon
// as they are ready: its sticker when it is stored, its outline when it is traced; files finish
// in any order. A file whose read stops answering is left to wait for it by itself while the
// lanes go on with the files after it. A file read once the import is stopped is neither stored
// nor traced.
class ImportLanes {
 public:
  struct Handlers {
    // File `index` is stored as this sticker, or could not be stored (nothing).
    std::function<void(qsizetype index, std::optional<Sticker> sticker)> stored;
    // The outline traced from the stored copy of file `index`.
    std::function<void(qsizetype index, CutPath path)> traced;
    // Asked before each file is started: true starts no further file.
    std::function<bool()> stop;
    // File `index` is not taken as an image, and why, said before anything reads it (a FIFO
    // or a device named like a photo would hold its lane): `stored` then gives nothing.
    std::function<void(qsizetype index, const QString& why)> refused = {};
    // On the reading thread, as the read of the file at `path` begins: lets a test hold it.
    std::function<void(const QString& path)> readBegins = {};
    // The read of file `index` has not answered for a while (true), or answered at last (false).
    std::function<void(qsizetype index, bool waiting)> waitingFor = {};
  };

  // `gate`, when given, says whether a file may still be written into the library or an outline
  // traced, and counts the work the quit waits for. `source` is the source the files are read
  // as, shared with the other imports of the same drop.
  ImportLanes(QStringList files, bool perfCut, Handlers handlers,
              std::shared_ptr<ImportStoreGate> gate, std::shared_ptr<SourceReads> source);

  // Runs until every file is stored and traced or `stop` ends it, and every read that stopped
  // answering has ended.
  QCoro::Task<void> run();

  // Whether a new sticker's image is traced: every raster image, and an SVG file whose
  // shapes gave no outline.
  static bool needsTrace(const Sticker& sticker);

 private:
  QCoro::Task<void> lane();
  // Reads, stores and traces file `index`; `laneFree` is finished as it ends, or as its read
  // stops answering.
  QCoro::Task<void> importFile(qsizetype index, std::shared_ptr<QPromise<void>> laneFree);

  QStringList files_;
  bool perfCut_;
  Handlers handlers_;
  std::shared_ptr<ImportStoreGate> gate_;
  std::shared_ptr<SourceReads> source_;
  qsizetype next_ = 0;
  // The files whose reads stopped answering, each waiting for its read by itself.
  std::vector<QCoro::Task<void>> waitingForReads_;
};

}  // namespace glimra
