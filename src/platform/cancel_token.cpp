/*
 * Holds callbacks in the shared State until the first cancel() sets the flag and runs them in id
 * order, inside that call.
 */
#include "platform/cancel_token.h"

#include <atomic>
#include <map>
#include <utility>

namespace glimra {

struct CancelToken::State {
  std::atomic<bool> cancelled{false};
  std::map<int, std::function<void()>> callbacks;
  int nextId = 1;
};

CancelToken::CancelToken() : state_(std::make_shared<State>()) {}

void CancelToken::cancel() const {
  // The flag is set before the callbacks run, so an onCancel made from one of them fires at once.
  if (state_->cancelled.exchange(true)) return;
  // Taken out first: a callback may add or remove others while it runs.
  auto callbacks = std::exchange(state_->callbacks, {});
  for (auto& [id, callback] : callbacks) callback();
}

bool CancelToken::isCancelled() const {
  return state_->cancelled.load();
}

int CancelToken::onCancel(std::function<void()> callback) const {
  if (isCancelled()) {
    callback();
    return 0;
  }
  const int id = state_->nextId++;
  state_->callbacks.emplace(id, std::move(callback));
  return id;
}

void CancelToken::removeCallback(int id) const {
  // Ids start at 1, so the 0 returned for an immediate run erases nothing.
  state_->callbacks.erase(id);
}

}  // namespace glimra
