#pragma once

#include <memory>

#include "platform/cancel_token.h"

namespace glimra {

// The images and packages dropped on the sheet being imported: counted while they run, and
// stopped before they start once the quit has ended the imports. Main thread.
class DroppedImports {
 public:
  // Held for as long as one dropped file's import runs.
  class Ticket {
   public:
    ~Ticket();
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;

    // The imports were ended since this one began: it starts no file.
    bool stopped() const { return stop_.isCancelled(); }

   private:
    friend class DroppedImports;
    Ticket(std::shared_ptr<int> count, CancelToken stop);

    std::shared_ptr<int> count_;
    CancelToken stop_;
  };

  Ticket begin() const { return Ticket(count_, stop_); }
  int underWay() const { return *count_; }
  // Those under way start no further file; drops from now on import again.
  void stop();

 private:
  std::shared_ptr<int> count_ = std::make_shared<int>(0);
  CancelToken stop_;
};

}  // namespace glimra
