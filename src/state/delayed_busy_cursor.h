#pragma once

#include <QTimer>

namespace glimra {

// Shows the busy cursor over the application from half a second after it is made until it
// goes: work that ends sooner shows nothing, and longer work shows that it is under way while
// the window goes on answering. Made and let go on the main thread.
class DelayedBusyCursor {
 public:
  static constexpr int kDelayMilliseconds = 500;

  DelayedBusyCursor();
  ~DelayedBusyCursor();
  DelayedBusyCursor(const DelayedBusyCursor&) = delete;
  DelayedBusyCursor& operator=(const DelayedBusyCursor&) = delete;

  bool isShown() const { return shown_; }

 private:
  QTimer timer_;
  bool shown_ = false;
};

}  // namespace glimra
