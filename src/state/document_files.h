#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/file_stamp.h"
#include "platform/uuid.h"
#include "state/layout_recovery.h"
#include "state/layout_save_snapshot.h"
#include "state/layout_writer.h"

namespace glimra {

class AppState;

// The open document's files, held in one place: the writer of its layout, the saves under way
// and the count of those the user waits for, the file the layout was kept in when the process
// last ended before it was saved, and the keep at a signal (with the kept layout's reopening at
// the next start). What a save means for the document (its file, its modified mark) is the
// state's. It lives on the main thread.
class DocumentFiles : public QObject {
  Q_OBJECT

 public:
  explicit DocumentFiles(AppState& state);

  // Writes the open document's files, one after another.
  LayoutWriter& writer() { return writer_; }
  // The keep at a signal, and the kept layout reopened at the next start.
  LayoutRecovery& recovery() { return recovery_; }

  // --- Saves under way -----------------------------------------------------------------------
  // A save whose file is being written, and what it copied.
  struct PendingSave {
    QString path;
    Uuid documentID;
    std::uint64_t edits = 0;
    bool namesFile = false;
    // A failure is logged rather than shown: the user was told already.
    bool failureTold = false;
    QFuture<LayoutWriter::Outcome> written;
    bool finished = false;
    bool succeeded = false;
  };
  // Starts writing `snapshot` to `save.path` after every write asked before (`ownFile` as for
  // LayoutWriter::write; a new name replaces only what is there as this is asked, just after
  // the save panel); the save is under way until its outcome is taken.
  std::shared_ptr<PendingSave> startSave(PendingSave save, LayoutSaveSnapshot snapshot,
                                         bool ownFile);
  // The written save's outcome, taken once (waiting for the write): nothing when it was taken
  // already.
  std::optional<LayoutWriter::Outcome> takeOutcome(PendingSave& save);
  // Waits for every write asked so far; the saves whose outcome is still to be taken.
  std::vector<std::shared_ptr<PendingSave>> waitForSaves();
  const std::vector<std::shared_ptr<PendingSave>>& pendingSaves() const { return pendingSaves_; }

  // Saves whose write the user waits for (Save, Save As, the save of a "Save changes?"), each
  // begun and ended once: savingChanged tells of each.
  bool isSaving() const { return savingDocuments_ > 0; }
  void beginSaving();
  void endSaving();

  // --- The ending ----------------------------------------------------------------------------
  // The process is ending with nobody there to answer: the saves under way finish, and no
  // other starts, for what the ending notes for the next start (where the layout was kept,
  // its own file as the saves left it) must still hold when the process is gone.
  void beginEnding() { ending_ = true; }
  bool isEnding() const { return ending_; }

  // --- The kept file -------------------------------------------------------------------------
  // The file the open document was kept in when the process last ended before it was saved.
  const std::optional<QString>& keptLayoutFile() const { return keptLayoutFile_; }
  // The document as its kept file held it when it was reopened from that file: which document,
  // at which edit, and the file as it was then.
  struct KeptHolding {
    Uuid documentID;
    std::uint64_t edits = 0;
    FileStamp stamp;
  };
  // The open document is kept in `path` now: kept again, or reopened from it (`holding`).
  void setKeptLayoutFile(QString path, std::optional<KeptHolding> holding = std::nullopt) {
    keptLayoutFile_ = std::move(path);
    keptHolding_ = std::move(holding);
  }
  const std::optional<KeptHolding>& keptHolding() const { return keptHolding_; }
  // The document is saved, or its changes given up: the copy kept when the process last ended
  // has served, and goes.
  void removeKeptLayoutFile();

 signals:
  void savingChanged();
  // A save came under way, or its outcome was taken.
  void pendingSavesChanged();

 private:
  LayoutWriter writer_;
  std::vector<std::shared_ptr<PendingSave>> pendingSaves_;
  int savingDocuments_ = 0;
  bool ending_ = false;
  std::optional<QString> keptLayoutFile_;
  std::optional<KeptHolding> keptHolding_;
  LayoutRecovery recovery_;
};

}  // namespace glimra
