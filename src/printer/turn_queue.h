#pragma once

#include <coroutine>
#include <deque>
#include <memory>

namespace glimra {

// Lets one operation at a time use a link: `auto turn = co_await queue.acquire();` waits
// until every earlier holder has let go, in the order they asked. The turn passes on when
// the returned Turn is destroyed; a waiter whose coroutine is destroyed first is skipped.
class TurnQueue {
  struct Waiter {
    std::coroutine_handle<> handle;
  };
  struct State {
    bool busy = false;
    std::deque<std::shared_ptr<Waiter>> waiting;
  };

 public:
  class Turn {
   public:
    explicit Turn(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Turn(Turn&&) noexcept = default;
    Turn& operator=(Turn&&) = delete;
    ~Turn();

   private:
    std::shared_ptr<State> state_;
  };

  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Awaiter(Awaiter&&) noexcept = default;
    Awaiter& operator=(Awaiter&&) = delete;
    ~Awaiter();

    bool await_ready();
    void await_suspend(std::coroutine_handle<> handle);
    Turn await_resume();

   private:
    std::shared_ptr<State> state_;
    std::shared_ptr<Waiter> waiter_;
  };

  Awaiter acquire() { return Awaiter(state_); }
  bool isBusy() const;

 private:
  static void handOn(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace glimra
