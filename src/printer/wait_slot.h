#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace glimra {

// The one place a kind of wait is kept: empty, or holding a single-use wait that is resumed
// exactly once, with a value or with an error. Resuming takes the wait out of the slot
// first, so a late callback or timeout finds the slot empty and resumes nothing.
//
// The waiting coroutine goes on from the event loop, never inside the callback that
// resumed it, so the callback's caller (a Bluetooth object emitting a signal) is never
// destroyed under its own feet by what the coroutine does next.
template <class T>
class WaitSlot {
  struct State {
    std::coroutine_handle<> handle;
    std::optional<T> value;
    std::exception_ptr error;
  };

 public:
  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Awaiter(Awaiter&&) noexcept = default;
    Awaiter& operator=(Awaiter&&) = delete;
    ~Awaiter() {
      if (state_) state_->handle = nullptr;
    }

    bool await_ready() const { return state_->value || state_->error; }
    void await_suspend(std::coroutine_handle<> handle) { state_->handle = handle; }
    T await_resume() {
      if (state_->error) std::rethrow_exception(state_->error);
      return std::move(*state_->value);
    }

   private:
    std::shared_ptr<State> state_;
  };

  // Stores a new wait, replacing any earlier one, and gives what the operation awaits.
  Awaiter arm() {
    state_ = std::make_shared<State>();
    ++generation_;
    return Awaiter(state_);
  }

  bool isArmed() const { return state_ != nullptr; }
  // Tells the waits of one slot apart, so a step limit acts only on the wait it was set for.
  std::uint64_t generation() const { return generation_; }

  bool resume(T value) {
    const auto state = std::exchange(state_, nullptr);
    if (!state) return false;
    state->value.emplace(std::move(value));
    wake(state);
    return true;
  }

  template <class Error>
  bool fail(const Error& error) {
    return failWith(std::make_exception_ptr(error));
  }

  bool failWith(std::exception_ptr error) {
    const auto state = std::exchange(state_, nullptr);
    if (!state) return false;
    state->error = std::move(error);
    wake(state);
    return true;
  }

 private:
  static void wake(const std::shared_ptr<State>& state) {
    // Not suspended yet: its await_ready sees the outcome.
    if (!state->handle) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state] {
          if (state->handle) std::exchange(state->handle, nullptr).resume();
        },
        Qt::QueuedConnection);
  }

  std::shared_ptr<State> state_;
  std::uint64_t generation_ = 0;
};

// A wait that carries no value.
struct Done {};

}  // namespace glimra
