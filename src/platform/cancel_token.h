#pragma once

#include <functional>
#include <memory>

namespace glimra {

// A cancellation flag shared by copies. Long operations check it after every await, and
// sleeps on a Clock wake early when it is set. Set and observed on the main thread;
// isCancelled() may also be read from a worker.
class CancelToken {
 public:
  CancelToken();

  void cancel() const;
  bool isCancelled() const;

  // Runs `callback` once when the token is cancelled (at once when it already is).
  // The returned id removes the callback before that.
  int onCancel(std::function<void()> callback) const;
  void removeCallback(int id) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace glimra
