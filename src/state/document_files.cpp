#include "state/document_files.h"

#include <QFile>
#include <optional>
#include <utility>

#include "platform/file_stamp.h"

namespace glimra {

DocumentFiles::DocumentFiles(AppState& state) : recovery_(state, *this) {}

std::shared_ptr<DocumentFiles::PendingSave> DocumentFiles::startSave(PendingSave save,
                                                                     LayoutSaveSnapshot snapshot,
                                                                     bool ownFile) {
  auto pending = std::make_shared<PendingSave>(std::move(save));
  // What the save panel showed at a new name, which the user agreed to replace: looked at
  // as the panel answers, so that a file another program puts there later is not taken for it.
  const std::optional<FileStamp> seen = ownFile ? std::nullopt : FileStamp::at(pending->path);
  pending->written = writer_.write(std::move(snapshot), pending->path, ownFile, seen);
  pendingSaves_.push_back(pending);
  emit pendingSavesChanged();
  return pending;
}

std::optional<LayoutWriter::Outcome> DocumentFiles::takeOutcome(PendingSave& save) {
  if (save.finished) return std::nullopt;
  save.finished = true;
  std::erase_if(pendingSaves_, [&save](const auto& pending) { return pending.get() == &save; });
  emit pendingSavesChanged();
  return save.written.result();
}

std::vector<std::shared_ptr<DocumentFiles::PendingSave>> DocumentFiles::waitForSaves() {
  writer_.waitForWrites();
  return pendingSaves_;
}

void DocumentFiles::beginSaving() {
  ++savingDocuments_;
  emit savingChanged();
}

void DocumentFiles::endSaving() {
  --savingDocuments_;
  emit savingChanged();
}

void DocumentFiles::removeKeptLayoutFile() {
  keptHolding_.reset();
  if (keptLayoutFile_) QFile::remove(*std::exchange(keptLayoutFile_, std::nullopt));
}

}  // namespace glimra
