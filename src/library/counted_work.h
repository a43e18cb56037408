#pragma once

#include <memory>

#include "platform/cancel_token.h"

namespace glimra {

// Work of one kind that runs on past a question, such as the images and packages dropped on
// the sheet being imported: counted while it runs, so a quit can wait for it, and told to start
// nothing further once the quit has ended it. Main thread.
class CountedWork {
 public:
  // Held for as long as one piece of the work runs.
  class Ticket {
   public:
    ~Ticket();
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;

    // The work was ended since this one began: it starts nothing further.
    bool stopped() const { return stop_.isCancelled(); }

   private:
    friend class CountedWork;
    Ticket(std::shared_ptr<int> count, CancelToken stop);

    std::shared_ptr<int> count_;
    CancelToken stop_;
  };

  Ticket begin() const { return Ticket(count_, stop_); }
  int underWay() const { return *count_; }
  // Those under way start nothing further; work begun from now on runs as before.
  void stop();

 private:
  std::shared_ptr<int> count_ = std::make_shared<int>(0);
  CancelToken stop_;
};

}  // namespace glimra
