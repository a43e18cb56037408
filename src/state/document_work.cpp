#include "state/document_work.h"

#include <utility>

namespace glimra {

DocumentWork::Hold::Hold(DocumentWork& work, std::uint64_t generation)
    : work_(&work), generation_(generation) {
  ++work.tokensTaken_;
  work.add(generation, 1);
}

DocumentWork::Hold::~Hold() {
  release();
}

DocumentWork::Hold::Hold(Hold&& other) noexcept
    : work_(std::exchange(other.work_, nullptr)), generation_(other.generation_) {}

DocumentWork::Hold& DocumentWork::Hold::operator=(Hold&& other) noexcept {
  if (this != &other) {
    release();
    work_ = std::exchange(other.work_, nullptr);
    generation_ = other.generation_;
  }
  return *this;
}

bool DocumentWork::Hold::isForOpenDocument() const {
  return work_ && work_->generation_ == generation_;
}

void DocumentWork::Hold::release() {
  if (const QPointer<DocumentWork> work = std::exchange(work_, nullptr)) work->add(generation_, -1);
}

DocumentWork::Hold::Landing::Landing(const Hold& hold) {
  if (!hold.isForOpenDocument()) return;
  work_ = hold.work_;
  ++work_->landing_;
}

DocumentWork::Hold::Landing::~Landing() {
  if (work_) --work_->landing_;
}

int DocumentWork::underWay() const {
  const auto found = underWay_.find(generation_);
  return found == underWay_.end() ? 0 : found->second;
}

void DocumentWork::documentReplaced() {
  ++generation_;
  emit changed();
}

void DocumentWork::add(std::uint64_t generation, int count) {
  const int now = underWay_[generation] += count;
  if (now <= 0) underWay_.erase(generation);
  emit changed();
}

}  // namespace glimra
