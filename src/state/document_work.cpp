#include "state/document_work.h"

#include <utility>

namespace glimra {

DocumentWork::Hold::Hold(DocumentWork& work, std::uint64_t generation)
    : work_(&work), generation_(generation) {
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

void DocumentWork::Hold::release() {
  if (const QPointer<DocumentWork> work = std::exchange(work_, nullptr)) work->add(generation_, -1);
}

int DocumentWork::underWay(std::uint64_t generation) const {
  const auto found = underWay_.find(generation);
  return found == underWay_.end() ? 0 : found->second;
}

void DocumentWork::add(std::uint64_t generation, int count) {
  const int now = underWay_[generation] += count;
  if (now <= 0) underWay_.erase(generation);
  emit changed();
}

}  // namespace glimra
