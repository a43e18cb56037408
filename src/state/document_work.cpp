/*
 * Keeps a table of the pieces of work and gives out a Hold for each, whose release takes its entry
 * out. A piece carries the generation it began in, so replacing the document only raises the
 * number: older entries stay until their holds go, but no longer count. The signal goes out after
 * the numbers are updated, so a listener that asks back gets the new ones.
 */
#include "state/document_work.h"

#include <utility>

namespace glimra {

DocumentWork::Hold::Hold(DocumentWork& work, std::uint64_t piece, std::uint64_t generation)
    : work_(&work), piece_(piece), generation_(generation) {}

DocumentWork::Hold::~Hold() {
  release();
}

DocumentWork::Hold::Hold(Hold&& other) noexcept
    : work_(std::exchange(other.work_, nullptr)),
      piece_(other.piece_),
      generation_(other.generation_) {}

DocumentWork::Hold& DocumentWork::Hold::operator=(Hold&& other) noexcept {
  if (this != &other) {
    release();
    work_ = std::exchange(other.work_, nullptr);
    piece_ = other.piece_;
    generation_ = other.generation_;
  }
  return *this;
}

bool DocumentWork::Hold::isForOpenDocument() const {
  return work_ && work_->generation_ == generation_;
}

void DocumentWork::Hold::release() {
  // Emptied first, so the piece is released once; a hold that outlives the DocumentWork finds null
  // here.
  if (const QPointer<DocumentWork> work = std::exchange(work_, nullptr)) work->release(piece_);
}

DocumentWork::Hold::Landing::Landing(const Hold& hold) {
  // work_ then stays null, and the destructor lowers nothing that was not raised.
  if (!hold.isForOpenDocument()) return;
  work_ = hold.work_;
  ++work_->landing_;
}

DocumentWork::Hold::Landing::~Landing() {
  if (work_) --work_->landing_;
}

DocumentWork::DocumentWork(std::function<bool(const Uuid&)> isOnSheet, QObject* parent)
    : QObject(parent), isOnSheet_(std::move(isOnSheet)) {}

DocumentWork::Hold DocumentWork::take(Kind kind, std::optional<Uuid> stickerID) {
  const std::uint64_t id = ++lastPiece_;
  Piece& piece = pieces_[id] = Piece{generation_, kind, std::move(stickerID)};
  piece.counts = landsOnSheet(piece);
  if (piece.counts) {
    ++tokensTaken_;
    emit changed();
  }
  return Hold(*this, id, generation_);
}

bool DocumentWork::landsOnSheet(const Piece& piece) const {
  return !piece.stickerID || isOnSheet_(*piece.stickerID);
}

void DocumentWork::release(std::uint64_t id) {
  const auto found = pieces_.find(id);
  if (found == pieces_.end()) return;
  // Worked out before the erase, which destroys the piece. One that did not count changes no
  // total, so nothing is announced.
  const bool counted = found->second.counts && found->second.generation == generation_;
  pieces_.erase(found);
  if (counted) emit changed();
}

int DocumentWork::underWay() const {
  int count = 0;
  for (const auto& [kind, pieces] : underWayByKind()) count += pieces;
  return count;
}

std::map<DocumentWork::Kind, int> DocumentWork::underWayByKind() const {
  std::map<Kind, int> byKind;
  for (const auto& [id, piece] : pieces_) {
    if (piece.generation == generation_ && piece.counts) ++byKind[piece.kind];
  }
  return byKind;
}

void DocumentWork::documentReplaced() {
  ++generation_;
  emit changed();
}

void DocumentWork::sheetChanged() {
  bool anyChanged = false;
  for (auto& [id, piece] : pieces_) {
    if (piece.generation != generation_ || !piece.stickerID) continue;
    const bool counts = landsOnSheet(piece);
    if (counts == piece.counts) continue;
    piece.counts = counts;
    // The total never goes down: 3 at the answer and 4 once the sticker is placed makes
    // DocumentGiveUp::isAsAnswered false, even if the sticker leaves again.
    if (counts) ++tokensTaken_;
    anyChanged = true;
  }
  if (anyChanged) emit changed();
}

}  // namespace glimra
