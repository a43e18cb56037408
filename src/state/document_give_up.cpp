/*
 * Notes the document's generation, edits, landed edits and tokens when the user answers, and later
 * compares them with the state's current values. The constructor raises the state's count of held
 * give-ups and release() reports the end of it, so a move empties its source to keep that to one
 * report.
 */
#include "state/document_give_up.h"

#include <utility>

#include "state/app_state.h"

namespace glimra {

DocumentGiveUp::DocumentGiveUp(AppState& state)
    : state_(&state),
      generation_(state.documentGeneration()),
      edits_(state.documentEdits_),
      landedEdits_(state.landedEdits_),
      tokensTaken_(state.documentWork_.tokensTaken()) {
  ++state.giveUpsHeld_;
}

DocumentGiveUp::~DocumentGiveUp() {
  release();
}

DocumentGiveUp::DocumentGiveUp(DocumentGiveUp&& other) noexcept
    : state_(std::exchange(other.state_, nullptr)),
      generation_(other.generation_),
      edits_(other.edits_),
      landedEdits_(other.landedEdits_),
      tokensTaken_(other.tokensTaken_) {}

DocumentGiveUp& DocumentGiveUp::operator=(DocumentGiveUp&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::exchange(other.state_, nullptr);
    generation_ = other.generation_;
    edits_ = other.edits_;
    landedEdits_ = other.landedEdits_;
    tokensTaken_ = other.tokensTaken_;
  }
  return *this;
}

bool DocumentGiveUp::isAsAnswered() const {
  if (!state_ || state_->documentGeneration() != generation_) return false;
  // Work begun since was not on its way at the answer: its change was never asked about.
  if (state_->documentWork_.tokensTaken() != tokensTaken_) return false;
  // Edits since the answer must all be landed ones: 10 edits and 4 landed then, 12 and 6 now still
  // match; 13 and 6 do not.
  return state_->documentEdits_ - edits_ == state_->landedEdits_ - landedEdits_;
}

bool DocumentGiveUp::carryOut() {
  if (!isAsAnswered()) return false;
  state_->discardChanges();
  release();
  return true;
}

void DocumentGiveUp::release() {
  // Emptied before the call, so a second release does nothing.
  if (const QPointer<AppState> state = std::exchange(state_, nullptr))
    state->giveUpReleased(generation_);
}

}  // namespace glimra
