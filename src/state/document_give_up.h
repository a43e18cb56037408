#pragma once

#include <QPointer>
#include <cstdint>

namespace glimra {

class AppState;

// What "Don't Save" gave up: the open document's changes as they stood at the answer, the work
// then still on its way included. The answer hands it to whatever is to replace the document
// (New, an opened file, the quit), which carries it out when the replacement happens; dropped
// without that (a panel closed, a file that did not open, a Cancel further on), it gives
// nothing up and the document stands as it is. While it is held, the automatic save writes
// nothing of the document: it would put the refused changes in the file.
//
// An empty one (the default) gives up nothing: the answer was Save, or nothing was asked.
class DocumentGiveUp {
 public:
  DocumentGiveUp() = default;
  explicit DocumentGiveUp(AppState& state);
  ~DocumentGiveUp();
  DocumentGiveUp(DocumentGiveUp&& other) noexcept;
  DocumentGiveUp& operator=(DocumentGiveUp&& other) noexcept;
  DocumentGiveUp(const DocumentGiveUp&) = delete;
  DocumentGiveUp& operator=(const DocumentGiveUp&) = delete;

  // The document is still the one answered about, changed since only by work that was on its
  // way at the answer: no edit made since, no work begun since.
  bool isAsAnswered() const;
  // The document goes without being replaced (the quit): it counts as unmodified from now on
  // and the file it was kept in goes. Only as answered; false, and nothing given up, otherwise.
  bool carryOut();

 private:
  void release();

  QPointer<AppState> state_;
  std::uint64_t generation_ = 0;
  std::uint64_t edits_ = 0;
  std::uint64_t landedEdits_ = 0;
  std::uint64_t tokensTaken_ = 0;
};

}  // namespace glimra
